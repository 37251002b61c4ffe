/*
 * Passes icon, bitmap and library calls to Windows, carrying handles across the interface as
 * 64-bit numbers, with 0 for a null handle. Ownership does not travel with the number: whoever
 * receives an icon or bitmap gives it back through destroy_icon or delete_object. A loaded library
 * is the exception, as its object frees the module. After a failed Gdi call the reason is in the
 * thread's last error, so get_last_error has to come next on the same thread.
 */
#include "platform/win32/win_gdi.h"

#include <windows.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

// Goes through uintptr_t so that the number has a pointer's width before it becomes a handle
// again, in 32-bit builds too.
template <class H>
H handle_of(std::uint64_t h) {
  return reinterpret_cast<H>(static_cast<std::uintptr_t>(h));
}
std::uint64_t number_of(const void* h) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h)); }

}  // namespace

int WinGdi::get_system_metrics(int index) { return GetSystemMetrics(index); }

// Null asks for the module of the running program, even when this code is linked into a DLL. The
// handle is not counted and must not be freed.
platform::Hmodule WinGdi::get_module_handle() { return number_of(GetModuleHandleW(nullptr)); }

platform::Hicon WinGdi::load_image_icon(platform::Hmodule module, int resource_id, int width, int height) {
  return number_of(LoadImageW(handle_of<HINSTANCE>(module), MAKEINTRESOURCEW(resource_id), IMAGE_ICON, width, height,
                              LR_DEFAULTCOLOR));
}

std::optional<platform::IconInfo> WinGdi::get_icon_info(platform::Hicon icon) {
  ICONINFO ii{};
  if (!GetIconInfo(handle_of<HICON>(icon), &ii)) return std::nullopt;
  // GetIconInfo creates both bitmaps for the caller, who must delete them. A black-and-white icon
  // has no colour bitmap, so that number is 0.
  return platform::IconInfo{ii.fIcon != FALSE, ii.xHotspot, ii.yHotspot, number_of(ii.hbmMask), number_of(ii.hbmColor)};
}

std::optional<platform::BitmapInfo> WinGdi::get_object_bitmap(platform::Hbitmap bitmap) {
  BITMAP b{};
  // GetObjectW returns the bytes it wrote; a handle that is no bitmap gives another count than
  // sizeof b.
  if (GetObjectW(handle_of<HBITMAP>(bitmap), sizeof b, &b) != sizeof b) return std::nullopt;
  return platform::BitmapInfo{b.bmWidth, b.bmHeight, b.bmBitsPixel};
}

int WinGdi::get_di_bits(platform::Hbitmap bitmap, int width, int height, std::span<std::uint8_t> out) {
  // Four bytes per pixel: 32 by 32 needs 4096. The product is formed in size_t because a large
  // width and height would overflow int. The last error is set so that this refusal reads like a
  // failed API call.
  if (width <= 0 || height <= 0 || out.size() < std::size_t(width) * std::size_t(height) * 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, so the first row in out is the top of the image. At
  // 32 bits per pixel rows need no padding.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  const int lines = GetDIBits(dc, handle_of<HBITMAP>(bitmap), 0, static_cast<UINT>(height), out.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  return lines;
}

bool WinGdi::delete_object(platform::Hbitmap bitmap) { return DeleteObject(handle_of<HGDIOBJ>(bitmap)); }
bool WinGdi::destroy_icon(platform::Hicon icon) { return DestroyIcon(handle_of<HICON>(icon)); }
std::uint32_t WinGdi::get_last_error() { return GetLastError(); }

namespace {
class WinLoaded final : public platform::LoadedLibrary {
 public:
  explicit WinLoaded(HMODULE m) : m_(m) {}
  // Pointers from proc_address become invalid here, so the library object must outlive their use.
  ~WinLoaded() override { FreeLibrary(m_); }
  void* proc_address(const char* name) override { return reinterpret_cast<void*>(GetProcAddress(m_, name)); }

 private:
  HMODULE m_;
};
}  // namespace

base::Result<std::unique_ptr<platform::LoadedLibrary>> WinLibraries::load_library(const std::string& name) {
  HMODULE m = LoadLibraryExW(wide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!m) return base::err(last_error_text(name));
  return std::unique_ptr<platform::LoadedLibrary>(std::make_unique<WinLoaded>(m));
}

}  // namespace win32
