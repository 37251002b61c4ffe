// The contract suite's target on Windows (and under Wine): the Windows side of the platform.
#include <windows.h>
#include <dpapi.h>
#include <mfapi.h>
#include <mftransform.h>

#include <atomic>
#include <utility>

#include "platform/contract/target.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win_shell_items.h"

namespace contract {
namespace {

namespace fs = std::filesystem;

// How many video decoders the system has registered from `subtype` to any output.
UINT32 video_decoders(const GUID& subtype) {
  MFT_REGISTER_TYPE_INFO in{MFMediaType_Video, subtype};
  IMFActivate** found = nullptr;
  UINT32 n = 0;
  // Leaving the output type null asks for every decoder that takes this input. A failed
  // enumeration counts as no decoder, so gap() then gives its reason and the case is not run.
  if (FAILED(MFTEnumEx(MFT_CATEGORY_VIDEO_DECODER, MFT_ENUM_FLAG_ALL, &in, nullptr, &found, &n))) return 0;
  // Each activation object holds a reference of its own and the array is a separate COM
  // allocation, so both have to be released; only the count leaves this function.
  for (UINT32 i = 0; i < n; ++i) found[i]->Release();
  CoTaskMemFree(found);
  return n;
}

// Wine's ntdll exports its version; Windows' does not.
bool under_wine() {
  // ntdll is loaded in every process, so the module handle is there without loading anything. The
  // lookup happens at run time, so one and the same executable can tell the two systems apart.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

fs::path own_folder() {
  // 32768 characters hold the longest path Windows can name. The call returns the length without
  // the terminator, and cutting the buffer to it keeps trailing nulls out of the path.
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return fs::path(buf).parent_path();
}

// The whole batch goes in with one SendInput call, so no other input can land between its events,
// which would break up a chord.
void send(std::vector<INPUT> in) { SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)); }

INPUT key(WORD vk, bool up) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return i;
}

class Win32Target final : public Target {
 public:
  Win32Target() {
    // A function-local static runs this once per process, however many targets the tests make,
    // because a process can settle its DPI awareness only once. The function is looked up by name,
    // so the program still starts where user32 does not export it.
    static const bool aware = [] {
      using Fn = BOOL(WINAPI*)(HANDLE);
      auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
      return fn && fn(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }();
    (void)aware;
    // The process id keeps executables that run side by side apart, and the counter keeps apart
    // the targets of one process: process 4120 gets qb-contract-4120-0, then qb-contract-4120-1.
    static std::atomic<int> counter{0};
    scratch_ = fs::temp_directory_path() /
               ("qb-contract-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    fs::create_directories(scratch_);
  }
  ~Win32Target() override {
    // With an error code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  std::string name() const override { return under_wine() ? "win32 (Wine)" : "win32"; }
  platform::Windows& windows() override { return p_->windows(); }
  platform::Monitors& monitors() override { return p_->monitors(); }
  platform::Input& input() override { return p_->input(); }
  platform::HotKeys& hot_keys() override { return p_->hot_keys(); }
  platform::Registry& registry() override { return p_->registry(); }
  platform::Processes& processes() override { return p_->processes(); }
  platform::Files& files() override { return p_->files(); }
  platform::Power& power() override { return p_->power(); }
  platform::ShellItems& shell_items() override { return p_->shell_items(); }
  platform::Libraries& libraries() override { return p_->libraries(); }
  platform::Audio& audio() override { return p_->audio(); }
  platform::SystemInfo& system_info() override { return p_->system_info(); }
  platform::WlanApi& wlan() override { return p_->wlan_api(); }
  platform::MediaFrames& media_frames() override { return p_->media_frames(); }
  fs::path scratch() override { return scratch_; }

  std::optional<std::string> gap(const std::string& what) override {
    if (!under_wine()) return std::nullopt;
    // With no buffer the call answers the size it would need, terminator included. Zero therefore
    // means the variable is not set, while a set but empty one gives 1.
    if (what == "display" && !GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
      return "Wine was given no display to make windows on (scripts/contract-windows runs it under xvfb-run)";
    if (what == "classes_root_merge")
      return "Wine's HKEY_CLASSES_ROOT shows only the machine's classes, not HKCU\\Software\\Classes merged over them";
    // The registered decoders are counted on each call, so a Wine that does have one runs the
    // case.
    if (what == "media_mjpeg.avi" && video_decoders(MFVideoFormat_MJPG) == 0)
      return "Wine registers no Motion JPEG decoder (Windows has one), so no output type can be set";
    if (what == "wlan_notifications")
      return "Wine's WlanRegisterNotification answers ERROR_CALL_NOT_IMPLEMENTED";
    if (what == "wlan_scan" || what == "wlan_available_networks")
      return "Wine's WlanScan and WlanGetAvailableNetworkList answer ERROR_CALL_NOT_IMPLEMENTED whatever the interface";
    // These must be known before the call is made, since there is no error code to look at
    // afterwards. The WLAN test asks for each name before it runs that call.
    for (const auto& [call, fn] : {std::pair{"wlan_set_profile", "WlanSetProfile"}, std::pair{"wlan_delete_profile", "WlanDeleteProfile"},
                                   std::pair{"wlan_connect", "WlanConnect"}, std::pair{"wlan_disconnect", "WlanDisconnect"}})
      if (what == call) return std::string("Wine does not implement ") + fn + ": a call ends the program";
    return std::nullopt;
  }

  void click(platform::Hwnd h) override {
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h)), &r);
    // This goes through the platform's own input area, which takes screen positions: a window at
    // {0, 0, 200, 200} is clicked at 100,100.
    p_->input().send_input({{platform::InputEvent::Kind::kMouseMove, 0, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}},
                       {platform::InputEvent::Kind::kLeftDown},
                       {platform::InputEvent::Kind::kLeftUp}});
    // Injected input only waits in the queue until the thread that owns the window takes it.
    // Without this step, a test asking for the foreground window next could still see the old one.
    pump();
  }

  void press_chord(std::uint32_t modifiers, int vk) override {
    std::vector<WORD> mods;
    // Modifiers go down before the key and come up after it in reverse. Control and Shift with Q
    // give six events: Control down, Shift down, Q down, Q up, Shift up, Control up. Flags that
    // are no key, such as kModNoRepeat, are passed over.
    if (modifiers & platform::HotKeys::kModControl) mods.push_back(VK_CONTROL);
    if (modifiers & platform::HotKeys::kModAlt) mods.push_back(VK_MENU);
    if (modifiers & platform::HotKeys::kModShift) mods.push_back(VK_SHIFT);
    if (modifiers & platform::HotKeys::kModWin) mods.push_back(VK_LWIN);
    std::vector<INPUT> in;
    for (WORD m : mods) in.push_back(key(m, false));
    in.push_back(key(static_cast<WORD>(vk), false));
    in.push_back(key(static_cast<WORD>(vk), true));
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) in.push_back(key(*it, true));
    send(in);
  }

  base::Status make_shortcut(const fs::path& lnk, const platform::ShortcutInfo& info) override {
    return win32::write_shortcut(lnk, info);
  }

  base::Result<std::string> foreign_blob(const std::string& plain) override {
    // DPAPI mixes this entropy into the protection, so unsealing the blob without the same bytes
    // fails even for the same user.
    std::string entropy = "another application's secret";
    // DATA_BLOB has no const form; CryptProtectData only reads its input, so casting const away
    // does not let it change `plain`.
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB extra{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
      return base::err(win32::last_error_text("CryptProtectData"));
    // The sealed bytes may contain zeros, so the copy goes by length. DPAPI allocated the output,
    // and the caller has to give it back with LocalFree.
    std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return blob;
  }

  // The build ran on the machine Wine runs on: its folder is a Unix path, which Wine's kernel32
  // names as a drive path.
  fs::path media_file(const std::string& name) override {
    const std::string unix_path = std::string(CONTRACT_MEDIA) + "/" + name;
    using Fn = WCHAR*(CDECL*)(LPCSTR);
    // Only Wine exports this function. Elsewhere the lookup gives null and the build's path is
    // used as it is, as it also is when Wine finds no drive path for it.
    auto dos = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos) return fs::path(win32::wide(unix_path));
    WCHAR* named = dos(unix_path.c_str());
    if (!named) return fs::path(win32::wide(unix_path));
    fs::path out(named);
    // Wine allocates the name on the process heap, so it is freed there, after the path has taken
    // its copy.
    HeapFree(GetProcessHeap(), 0, named);
    return out;
  }

  fs::path child_program() override { return own_folder() / "contract_child.exe"; }

 private:
  // Our windows live on this thread: let them take what the click sent them.
  static void pump() {
    MSG msg;
    // PeekMessage returns at once when the queue is empty, where GetMessage would block the test.
    // The null window takes in the messages of all this thread's windows.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  fs::path scratch_;
  std::unique_ptr<platform::Platform> p_ = win32::make_platform();
};

}  // namespace

std::unique_ptr<Target> make_target() { return std::make_unique<Win32Target>(); }

}  // namespace contract
