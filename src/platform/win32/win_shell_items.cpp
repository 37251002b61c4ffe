/*
 * Talks to the Windows shell about pictures and names of items, shortcuts, installed applications,
 * version strings, app bars and the desktop picture. Paths become COM items through shell_item,
 * and shortcuts become a Link; these come back empty or failed when COM or the lookup fails, and
 * callers test that before any use. Objects handed out own their COM pointers. The app bar calls
 * share a set of registered bars, guarded by a mutex, which pairs each reserved strip with its
 * release.
 */
#include "platform/win32/win_shell_items.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;
using platform::Hwnd;


class WinImageFactory final : public platform::ShellImageFactory {
 public:
  explicit WinImageFactory(Com<IShellItemImageFactory> f) : f_(std::move(f)) {}
  // The bitmap passes to the caller, who has to delete it; it travels as a plain number.
  base::Result<platform::Hbitmap> get_image(int width, int height, std::uint32_t flags) override {
    HBITMAP bmp = nullptr;
    const HRESULT hr = f_->GetImage(SIZE{width, height}, static_cast<SIIGBF>(flags), &bmp);
    if (FAILED(hr)) return base::err(hresult_text("GetImage", hr));
    return static_cast<platform::Hbitmap>(reinterpret_cast<std::uintptr_t>(bmp));
  }

 private:
  Com<IShellItemImageFactory> f_;
};

class WinShellItem final : public platform::ShellItem {
 public:
  explicit WinShellItem(Com<IShellItem> item) : item_(std::move(item)) {}
  std::unique_ptr<platform::ShellImageFactory> image_factory() override {
    Com<IShellItemImageFactory> f;
    if (FAILED(item_->QueryInterface(IID_IShellItemImageFactory, f.put_void()))) return nullptr;
    return std::make_unique<WinImageFactory>(std::move(f));
  }
  std::optional<std::string> display_name() override {
    PWSTR name = nullptr;
    if (FAILED(item_->GetDisplayName(SIGDN_NORMALDISPLAY, &name)) || !name) return std::nullopt;
    std::string out = narrow(name);
    CoTaskMemFree(name);
    return out;
  }

 private:
  Com<IShellItem> item_;
};

// Takes any parsing name, so shell:AppsFolder works as well as a file path. The result is empty
// when COM did not start or the name was not found.
Com<IShellItem> shell_item(const fs::path& path) {
  Com<IShellItem> item;
  if (ensure_sta()) SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.put_void());
  return item;
}

// An IShellLinkW and its IPersistFile, loaded from `lnk` when given.
struct Link {
  Com<IShellLinkW> link;
  Com<IPersistFile> file;
  // Starts as a failure, so a return before COM is ready still reads as one. link and file may be
  // used only when hr reports success.
  HRESULT hr = E_FAIL;
  Link(const fs::path* lnk, DWORD mode) {
    if (!ensure_sta()) return;
    hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void());
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.put_void());
    if (SUCCEEDED(hr) && lnk) hr = file->Load(lnk->c_str(), mode);
  }
};

class WinShellLink final : public platform::ShellLink {
 public:
  explicit WinShellLink(Link l) : l_(std::move(l)) {}
  base::Result<IconLocation> icon_location() override {
    wchar_t buf[1024];
    int index = 0;
    const HRESULT hr = l_.link->GetIconLocation(buf, 1024, &index);
    if (FAILED(hr)) return base::err(hresult_text("GetIconLocation", hr));
    return IconLocation{narrow(buf), index};
  }
  base::Status set_icon_location(const std::string& path, int index) override {
    const HRESULT hr = l_.link->SetIconLocation(wide(path).c_str(), index);
    if (FAILED(hr)) return base::err(hresult_text("SetIconLocation", hr));
    return {};
  }
  base::Status save() override {
    // A null name saves to the file the link was loaded from; changes live only in memory until
    // then.
    const HRESULT hr = l_.file->Save(nullptr, TRUE);
    if (FAILED(hr)) return base::err(hresult_text("the shortcut could not be saved", hr));
    return {};
  }

 private:
  Link l_;
};

}  // namespace

std::unique_ptr<platform::ShellItem> WinShellItems::item_from_parsing_name(const fs::path& path) {
  auto item = shell_item(path);
  if (!item) return nullptr;
  return std::make_unique<WinShellItem>(std::move(item));
}

base::Result<platform::Image> WinShellItems::icon(const fs::path& file, int size) {
  auto item = shell_item(file);
  if (!item) return base::err("no shell item for " + path_text(file));
  Com<IShellItemImageFactory> f;
  if (FAILED(item->QueryInterface(IID_IShellItemImageFactory, f.put_void()))) return base::err("the item has no pictures");
  HBITMAP bmp = nullptr;
  // The picture may come out smaller than asked, so its true size is read from the bitmap below.
  HRESULT hr = f->GetImage(SIZE{size, size}, SIIGBF_RESIZETOFIT, &bmp);
  if (FAILED(hr)) return base::err(hresult_text("GetImage", hr));
  BITMAP info{};
  GetObjectW(bmp, sizeof info, &info);
  platform::Image img;
  img.width = static_cast<std::uint32_t>(info.bmWidth);
  img.height = static_cast<std::uint32_t>(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = static_cast<LONG>(img.width);
  // A negative height asks for the top row first; a positive one would give the picture upside
  // down.
  bi.bmiHeader.biHeight = -static_cast<LONG>(img.height);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  img.rgba.resize(std::size_t{img.width} * img.height * 4);
  HDC dc = GetDC(nullptr);
  const int lines = GetDIBits(dc, bmp, 0, img.height, img.rgba.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // Freed before the check, so a failed read does not leak it.
  DeleteObject(bmp);
  if (lines != static_cast<int>(img.height)) return base::err("the picture could not be read");
  // Blue, green, red, premultiplied alpha to straight red, green, blue, alpha.
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    std::uint8_t* p = &img.rgba[i];
    const unsigned a = p[3];
    std::swap(p[0], p[2]);
    // Divides by alpha with rounding: a colour of 64 at alpha 128 gives 16384 / 128 = 128. The cap
    // catches a colour above its alpha, such as 200 at 100, which would give 510. Alpha 0 has no
    // colour to restore, and 255 needs no change.
    if (a && a < 255)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
  return img;
}

base::Result<platform::ShortcutInfo> WinShellItems::read_shortcut(const fs::path& lnk) {
  Link l(&lnk, STGM_READ);
  if (FAILED(l.hr)) return base::err(hresult_text("the shortcut " + path_text(lnk) + " could not be read", l.hr));
  platform::ShortcutInfo info;
  // One buffer serves all three queries, so each result is copied up to its terminator before the
  // next call. A query that fails leaves its field as it was.
  std::wstring buf(32768, L'\0');
  if (SUCCEEDED(l.link->GetPath(buf.data(), static_cast<int>(buf.size()), nullptr, SLGP_RAWPATH)))
    info.target = fs::path(std::wstring(buf.c_str()));
  if (SUCCEEDED(l.link->GetArguments(buf.data(), static_cast<int>(buf.size())))) info.arguments = narrow(buf.c_str());
  int index = 0;
  if (SUCCEEDED(l.link->GetIconLocation(buf.data(), static_cast<int>(buf.size()), &index))) {
    info.icon_path = fs::path(std::wstring(buf.c_str()));
    info.icon_index = index;
  }
  return info;
}

base::Status write_shortcut(const fs::path& lnk, const platform::ShortcutInfo& info) {
  Link l(nullptr, 0);
  if (FAILED(l.hr)) return base::err(hresult_text("CLSID_ShellLink", l.hr));
  l.link->SetPath(info.target.c_str());
  l.link->SetArguments(wide(info.arguments).c_str());
  // Without an icon path the link has no icon of its own and the shell shows the target's.
  if (!info.icon_path.empty()) l.link->SetIconLocation(info.icon_path.c_str(), info.icon_index);
  const HRESULT hr = l.file->Save(lnk.c_str(), TRUE);
  if (FAILED(hr)) return base::err(hresult_text("the shortcut could not be saved", hr));
  return {};
}

base::Result<std::vector<platform::ShellItems::AppEntry>> WinShellItems::applications() {
  auto folder = shell_item(L"shell:AppsFolder");
  if (!folder) return base::err("the Applications folder cannot be opened");
  Com<IEnumShellItems> items;
  HRESULT hr = folder->BindToHandler(nullptr, BHID_EnumItems, IID_IEnumShellItems, items.put_void());
  if (FAILED(hr)) return base::err(hresult_text("the Applications folder cannot be read", hr));
  std::vector<AppEntry> out;
  for (;;) {
    Com<IShellItem> item;
    // At the end Next gives S_FALSE, which SUCCEEDED would accept, so the test is for S_OK.
    if (items->Next(1, item.put(), nullptr) != S_OK) break;
    PWSTR name = nullptr, parsing = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &name)) &&
        SUCCEEDED(item->GetDisplayName(SIGDN_PARENTRELATIVEPARSING, &parsing))) {
      AppEntry e{narrow(name), narrow(parsing), std::nullopt};
      std::error_code ec;
      const fs::path as_path{std::wstring(parsing)};
      // The parsing name may be an app id and not a path, and then path stays unset. The ec form
      // of exists does not throw.
      if (as_path.is_absolute() && fs::exists(as_path, ec)) e.path = as_path;
      out.push_back(std::move(e));
    }
    // Both start as null, which CoTaskMemFree accepts, so this also covers an entry whose second
    // name failed.
    CoTaskMemFree(name);
    CoTaskMemFree(parsing);
  }
  return out;
}

std::optional<std::string> WinShellItems::version_string(const fs::path& exe, const std::string& name) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  if (!size) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return std::nullopt;
  struct Translation {
    WORD language, code_page;
  };
  Translation* t = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &len) ||
      len < sizeof(Translation))
    return std::nullopt;
  wchar_t sub[64];
  // Only the first translation is used. Language 0x0409 and code page 0x04b0 give the block name
  // 040904b0, and the name asked for follows it.
  wsprintfW(sub, L"\\StringFileInfo\\%04x%04x\\", t->language, t->code_page);
  const std::wstring query = sub + wide(name);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &len) || !value || len == 0)
    return std::nullopt;
  // value points into data, so it is copied before data goes. len counts characters, and the
  // terminator is cut when present.
  return narrow(std::wstring_view(value, len - (value[len - 1] == L'\0' ? 1 : 0)));
}

// Returns the shell's raw answer. bars_ is not touched, so a bar registered this way is unknown to
// release_strip.
std::uintptr_t WinShellItems::app_bar_message(std::uint32_t message, Hwnd bar, std::intptr_t lparam) {
  APPBARDATA d{};
  d.cbSize = sizeof d;
  d.hWnd = to_hwnd(bar);
  d.lParam = lparam;
  return SHAppBarMessage(message, &d);
}

bool WinShellItems::reserve_top_strip(Hwnd bar, const platform::Rect& strip) {
  APPBARDATA d{};
  d.cbSize = sizeof d;
  d.hWnd = to_hwnd(bar);
  {
    std::lock_guard l(mu_);
    // A bar is registered once and enters bars_ only on success, so a failed try is repeated at
    // the next call.
    if (!bars_.count(bar)) {
      d.uCallbackMessage = WM_APP + 0x2B;
      if (!SHAppBarMessage(ABM_NEW, &d)) return false;
      bars_.insert(bar);
    }
  }
  d.uEdge = ABE_TOP;
  d.rc = RECT{strip.left, strip.top, strip.right, strip.bottom};
  SHAppBarMessage(ABM_QUERYPOS, &d);
  // The query may move the top below another bar, so the height is set again: a strip from 0 to 40
  // pushed down to 30 ends at 70.
  d.rc.bottom = d.rc.top + strip.height();
  SHAppBarMessage(ABM_SETPOS, &d);
  return true;
}

void WinShellItems::release_strip(Hwnd bar) {
  {
    std::lock_guard l(mu_);
    // A bar never reserved, or released already, is left alone.
    if (!bars_.erase(bar)) return;
  }
  APPBARDATA d{};
  d.cbSize = sizeof d;
  d.hWnd = to_hwnd(bar);
  SHAppBarMessage(ABM_REMOVE, &d);
}

std::unique_ptr<platform::ShellLink> WinShellItems::load_shell_link(const fs::path& lnk, bool writable) {
  Link l(&lnk, writable ? STGM_READWRITE : STGM_READ);
  if (FAILED(l.hr)) return nullptr;
  return std::make_unique<WinShellLink>(std::move(l));
}

void WinShellItems::notify_icons_changed() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

fs::path WinShellItems::desktop_wallpaper() {
  // Zeroed and one longer than the room given, so the text is always terminated.
  wchar_t buf[MAX_PATH + 1] = {};
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, buf, 0)) return {};
  return fs::path(std::wstring(buf));
}

base::Status WinShellItems::set_desktop_wallpaper(const fs::path& p) {
  // The call takes a non-const pointer, hence the copy. The flags store the choice in the user's
  // profile and tell running programs.
  std::wstring path = p.wstring();
  if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return base::err(last_error_text("the desktop picture could not be set"));
  return {};
}

}  // namespace win32
