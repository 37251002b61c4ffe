/*
 * Wraps user32, DWM and shell calls for windows, monitors, input and hot keys, turning platform
 * handles and UTF-8 text into their Win32 forms and the answers back. A generation counter tells
 * callers that the desktop may have changed: several window-changing methods bump it directly,
 * while a WinEvent hook on its own thread bumps it for other processes. That thread starts with
 * the first desktop_generation call and is stopped and joined by the destructor. Enumerations pass
 * a local vector through the callback's LPARAM, which works because the system calls back before
 * the enumerating function returns.
 */
#include "platform/win32/win_windows.h"

#include <windows.h>
#include <dwmapi.h>
#include <ole2.h>
#include <propkey.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <shobjidl.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

using platform::Hwnd;


// Keeps "not given" apart from an empty string, since the find calls treat a null pointer as
// "match anything".
std::optional<std::wstring> opt_wide(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return wide(*s);
}
// The pointer belongs to the optional passed in, so callers keep that in a named local until the
// API call is over.
const wchar_t* or_null(const std::optional<std::wstring>& s) { return s ? s->c_str() : nullptr; }

// Registers a window class of that name for our own windows, once.
bool ensure_class(const std::wstring& name) {
  WNDCLASSEXW wc{};
  const HINSTANCE self = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(self, name.c_str(), &wc)) return true;
  // The probe above may have written to the struct, so it is cleared before being filled for
  // registration.
  wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = self;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name.c_str();
  // Another thread may register the same class between the probe and this call; that error still
  // means the class is there to use.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The hook thread's generation; one Windows area at a time owns the hook.
std::atomic<std::atomic<std::uint64_t>*> g_hook_generation{nullptr};

// Runs on the hook thread. Events about carets, scroll bars, child elements and the like are
// dropped, so just those about a window itself count as a change.
void CALLBACK on_win_event(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_WINDOW || child != CHILDID_SELF) return;
  if (auto* g = g_hook_generation.load()) g->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

WinWindows::WinWindows() = default;

// The hook thread writes to generation_, so it has to be gone before the members are destroyed. An
// instance that did not start the hook has no joinable thread and skips that part.
WinWindows::~WinWindows() {
  if (hook_thread_.joinable()) {
    // The thread may not have its queue yet: post until it takes the message.
    while (!PostThreadMessageW(hook_thread_id_.load(), WM_QUIT, 0, 0)) Sleep(1);
    // WM_QUIT makes GetMessageW return 0, which ends the thread's loop, and the thread removes its
    // hook before it exits.
    hook_thread_.join();
  }
  // Frees the slot for a later instance, but just if it still points at this counter. An instance
  // that never owned the hook leaves the owner's pointer alone.
  std::atomic<std::uint64_t>* mine = &generation_;
  g_hook_generation.compare_exchange_strong(mine, nullptr);
}

std::uint64_t WinWindows::desktop_generation() {
  // The first call alone tries to take the hook; later calls go straight to reading the counter.
  if (!hook_started_.test_and_set()) {
    std::atomic<std::uint64_t>* none = nullptr;
    // If another instance holds the slot, no thread is started and this counter moves through this
    // instance's own changes alone.
    if (g_hook_generation.compare_exchange_strong(none, &generation_)) {
      hook_thread_ = std::thread([this] {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
        // Published after the queue exists, so whoever sees a nonzero id can post to the thread.
        // The starting call waits for this below.
        hook_thread_id_ = GetCurrentThreadId();
        // An out-of-context hook delivers its events through the message loop of the thread that
        // set it, so this thread has to keep pumping. Events from our own process are skipped,
        // which is why the methods here call bump() themselves.
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_OBJECT_UNCLOAKED, nullptr, on_win_event, 0, 0,
                                             WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        if (hook) UnhookWinEvent(hook);
      });
      while (!hook_thread_id_.load()) Sleep(0);
    }
  }
  // Relaxed order is enough because the number is compared for change and no other data is
  // published through it.
  return generation_.load(std::memory_order_relaxed);
}

Hwnd WinWindows::create_window(const platform::CreateWindowParams& p) {
  const std::wstring cls = wide(p.class_name);
  if (!ensure_class(cls)) return 0;
  // CreateWindowExW has one parameter for both roles: for a WS_CHILD window it is the parent, for
  // others the owner. A top-level window with no owner given falls back to p.parent.
  const HWND parent = (p.style & WS_CHILD) ? to_hwnd(p.parent) : to_hwnd(p.owner ? p.owner : p.parent);
  HWND h = CreateWindowExW(p.ex_style, cls.c_str(), wide(p.title).c_str(), p.style, p.rect.left, p.rect.top,
                           p.rect.width(), p.rect.height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (h) bump();
  return from_hwnd(h);
}

bool WinWindows::destroy_window(Hwnd h) {
  const bool ok = DestroyWindow(to_hwnd(h));
  if (ok) bump();
  return ok;
}

Hwnd WinWindows::find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title) {
  const auto c = opt_wide(class_name), t = opt_wide(title);
  return from_hwnd(FindWindowW(or_null(c), or_null(t)));
}

Hwnd WinWindows::find_window_ex(Hwnd parent, Hwnd child_after, const std::optional<std::string>& class_name,
                                const std::optional<std::string>& title) {
  const auto c = opt_wide(class_name), t = opt_wide(title);
  return from_hwnd(FindWindowExW(to_hwnd(parent), to_hwnd(child_after), or_null(c), or_null(t)));
}

namespace {
// Shared by both enumerations; out is the caller's vector, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK collect(HWND h, LPARAM out) {
  reinterpret_cast<std::vector<Hwnd>*>(out)->push_back(from_hwnd(h));
  return TRUE;
}
}  // namespace

std::vector<Hwnd> WinWindows::enum_windows() {
  std::vector<Hwnd> out;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<Hwnd> WinWindows::enum_child_windows(Hwnd parent) {
  std::vector<Hwnd> out;
  EnumChildWindows(to_hwnd(parent), collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

Hwnd WinWindows::window_from_point(platform::Point p) { return from_hwnd(WindowFromPoint(POINT{p.x, p.y})); }

Hwnd WinWindows::get_ancestor(Hwnd h, platform::Ancestor kind) {
  return from_hwnd(GetAncestor(to_hwnd(h), static_cast<UINT>(kind)));
}
Hwnd WinWindows::get_parent(Hwnd h) { return from_hwnd(GetParent(to_hwnd(h))); }
Hwnd WinWindows::get_owner(Hwnd h) { return from_hwnd(GetWindow(to_hwnd(h), GW_OWNER)); }
Hwnd WinWindows::get_desktop_window() { return from_hwnd(GetDesktopWindow()); }
Hwnd WinWindows::get_shell_window() { return from_hwnd(GetShellWindow()); }
bool WinWindows::is_window(Hwnd h) { return h && IsWindow(to_hwnd(h)); }

std::string WinWindows::get_class_name(Hwnd h) {
  wchar_t buf[256];
  const int n = GetClassNameW(to_hwnd(h), buf, 256);
  return n > 0 ? narrow(std::wstring_view(buf, n)) : std::string();
}

std::string WinWindows::get_window_text(Hwnd h) {
  const int len = GetWindowTextLengthW(to_hwnd(h));
  if (len <= 0) return {};
  // One extra element for the NUL that GetWindowTextW writes.
  std::wstring buf(len + 1, L'\0');
  const int n = GetWindowTextW(to_hwnd(h), buf.data(), len + 1);
  // The text may have changed since its length was read, so the buffer is cut to what was really
  // copied, which also drops the NUL.
  buf.resize(n > 0 ? n : 0);
  return narrow(buf);
}

bool WinWindows::set_window_text(Hwnd h, const std::string& text) { return SetWindowTextW(to_hwnd(h), wide(text).c_str()); }

platform::Pid WinWindows::get_window_process_id(Hwnd h) {
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(to_hwnd(h), &pid)) return 0;
  return pid;
}

std::optional<std::string> WinWindows::get_window_app_id(Hwnd h) {
  // The property store is a COM object, so the thread needs its apartment first; without one there
  // is no answer.
  if (!ensure_sta()) return std::nullopt;
  Com<IPropertyStore> store;
  if (FAILED(SHGetPropertyStoreForWindow(to_hwnd(h), IID_IPropertyStore, store.put_void()))) return std::nullopt;
  PROPVARIANT v;
  PropVariantInit(&v);
  std::optional<std::string> id;
  // A window without an explicit id yields an empty variant instead of an error, so the type is
  // checked before the string is read.
  if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &v)) && v.vt == VT_LPWSTR && v.pwszVal) id = narrow(v.pwszVal);
  PropVariantClear(&v);
  return id;
}

std::optional<platform::Rect> WinWindows::get_window_rect(Hwnd h) {
  RECT r;
  if (!GetWindowRect(to_hwnd(h), &r)) return std::nullopt;
  return platform::Rect{r.left, r.top, r.right, r.bottom};
}

std::optional<platform::Rect> WinWindows::get_frame_bounds(Hwnd h) {
  RECT r;
  if (FAILED(DwmGetWindowAttribute(to_hwnd(h), DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r))) return std::nullopt;
  return platform::Rect{r.left, r.top, r.right, r.bottom};
}

std::uint32_t WinWindows::get_window_long(Hwnd h, platform::WindowLong which) {
  return static_cast<std::uint32_t>(GetWindowLongW(to_hwnd(h), static_cast<int>(which)));
}

std::uint32_t WinWindows::set_window_long(Hwnd h, platform::WindowLong which, std::uint32_t value) {
  // SetWindowLongW returns the former value, which may rightly be 0. Clearing the last error first
  // lets the check below tell that 0 from a failure; either way the caller gets 0, but a failure
  // does not bump the generation.
  SetLastError(0);
  const LONG prev = SetWindowLongW(to_hwnd(h), static_cast<int>(which), static_cast<LONG>(value));
  if (prev == 0 && GetLastError() != 0) return 0;
  bump();
  return static_cast<std::uint32_t>(prev);
}

bool WinWindows::is_window_visible(Hwnd h) { return IsWindowVisible(to_hwnd(h)); }
bool WinWindows::is_iconic(Hwnd h) { return IsIconic(to_hwnd(h)); }
bool WinWindows::is_zoomed(Hwnd h) { return IsZoomed(to_hwnd(h)); }

bool WinWindows::is_cloaked(Hwnd h) {
  DWORD cloaked = 0;
  if (FAILED(DwmGetWindowAttribute(to_hwnd(h), DWMWA_CLOAKED, &cloaked, sizeof cloaked))) return false;
  // The attribute holds flags for who cloaked the window; any of them counts.
  return cloaked != 0;
}

bool WinWindows::set_layered_alpha(Hwnd h, std::uint8_t alpha) {
  // Works on a window that already has WS_EX_LAYERED; this call does not add the style.
  const bool ok = SetLayeredWindowAttributes(to_hwnd(h), 0, alpha, LWA_ALPHA);
  if (ok) bump();
  return ok;
}

std::optional<std::uint8_t> WinWindows::get_layered_alpha(Hwnd h) {
  if (!(GetWindowLongW(to_hwnd(h), GWL_EXSTYLE) & WS_EX_LAYERED)) return std::nullopt;
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  // A layered window may use just a color key, or be drawn with UpdateLayeredWindow; neither has
  // an alpha to report here.
  if (!GetLayeredWindowAttributes(to_hwnd(h), &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return std::nullopt;
  return alpha;
}

std::uintptr_t WinWindows::get_prop(Hwnd h, const std::string& name) {
  return reinterpret_cast<std::uintptr_t>(GetPropW(to_hwnd(h), wide(name).c_str()));
}

bool WinWindows::register_drag_drop(Hwnd h, std::uintptr_t target) {
  OleInitialize(nullptr);  // once per thread is enough; a second call only counts
  // target is a COM interface pointer carried as an integer, so it must really point to an
  // IDropTarget.
  return SUCCEEDED(RegisterDragDrop(to_hwnd(h), reinterpret_cast<IDropTarget*>(target)));
}

bool WinWindows::revoke_drag_drop(Hwnd h) { return SUCCEEDED(RevokeDragDrop(to_hwnd(h))); }

Hwnd WinWindows::set_parent(Hwnd child, Hwnd new_parent) {
  const HWND prev = SetParent(to_hwnd(child), to_hwnd(new_parent));
  if (prev) bump();
  return from_hwnd(prev);
}

bool WinWindows::set_window_pos(Hwnd h, Hwnd insert_after, int x, int y, int cx, int cy, std::uint32_t flags) {
  const bool ok = SetWindowPos(to_hwnd(h), to_hwnd(insert_after), x, y, cx, cy, flags);
  if (ok) bump();
  return ok;
}

bool WinWindows::show_window(Hwnd h, platform::ShowCmd cmd) {
  // ShowWindow returns whether the window was visible before, not whether the call worked, so the
  // generation is bumped regardless.
  const bool was = ShowWindow(to_hwnd(h), static_cast<int>(cmd));
  bump();
  return was;
}

bool WinWindows::set_foreground_window(Hwnd h) {
  if (!is_window(h)) return false;
  const bool ok = SetForegroundWindow(to_hwnd(h));
  if (ok) bump();
  return ok;
}

Hwnd WinWindows::get_foreground_window() { return from_hwnd(GetForegroundWindow()); }

std::optional<std::intptr_t> WinWindows::send_message_timeout(Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                              std::intptr_t lparam, std::uint32_t flags,
                                                              std::uint32_t timeout_ms) {
  DWORD_PTR result = 0;
  // An empty result means a timeout or failure, which keeps it apart from a window that answered
  // 0.
  if (!SendMessageTimeoutW(to_hwnd(h), msg, wparam, lparam, flags, timeout_ms, &result)) return std::nullopt;
  return static_cast<std::intptr_t>(result);
}

bool WinWindows::post_message(Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  return PostMessageW(to_hwnd(h), msg, wparam, lparam);
}

void WinWindows::broadcast_setting_change(const std::string& area, std::uint32_t timeout_ms) {
  const std::wstring a = wide(area);
  // The call waits for the receivers, so the local string outlives its use. The timeout applies to
  // each window in turn, so the whole broadcast can take longer than timeout_ms.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(a.c_str()), SMTO_ABORTIFHUNG,
                      timeout_ms, nullptr);
}

// ------------------------------------------------------------------------- monitors

namespace {
BOOL CALLBACK collect_monitor(HMONITOR m, HDC, LPRECT, LPARAM out) {
  MONITORINFOEXW info{};
  // The size of the EX struct is what asks for szDevice to be filled as well.
  info.cbSize = sizeof info;
  // A monitor that cannot be read is left out; TRUE goes on to the next one.
  if (!GetMonitorInfoW(m, &info)) return TRUE;
  platform::DisplayMonitor d;
  d.handle = reinterpret_cast<std::uintptr_t>(m);
  d.device_name = narrow(info.szDevice);
  d.rect = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
  d.work = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  d.primary = info.dwFlags & MONITORINFOF_PRIMARY;
  UINT dx = 96, dy = 96;
  // 96 DPI is scale 1, so 144 gives 1.5. On failure the scale keeps its default.
  if (SUCCEEDED(GetDpiForMonitor(m, MDT_EFFECTIVE_DPI, &dx, &dy)) && dx) d.scale = dx / 96.0;
  reinterpret_cast<std::vector<platform::DisplayMonitor>*>(out)->push_back(std::move(d));
  return TRUE;
}
}  // namespace

std::vector<platform::DisplayMonitor> WinMonitors::enum_display_monitors() {
  std::vector<platform::DisplayMonitor> out;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

platform::Hmonitor WinMonitors::monitor_from_window(Hwnd h) {
  // A window that is off every screen still gets the nearest monitor.
  return reinterpret_cast<std::uintptr_t>(MonitorFromWindow(to_hwnd(h), MONITOR_DEFAULTTONEAREST));
}

platform::Hmonitor WinMonitors::monitor_from_point(platform::Point p) {
  return reinterpret_cast<std::uintptr_t>(MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONEAREST));
}

// ------------------------------------------------------------------------- input

platform::Point WinInput::get_cursor_pos() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

// The high bit says the key is down now; the low bit, about earlier presses, is ignored.
bool WinInput::is_key_down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

int WinInput::send_input(const std::vector<platform::InputEvent>& events) {
  if (events.empty()) return 0;
  // The origin can be negative when a monitor lies left of or above the primary one, so it is
  // subtracted from the points below.
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  std::vector<INPUT> in;
  using K = platform::InputEvent::Kind;
  for (const auto& e : events) {
    INPUT i{};
    if (e.kind == K::kKeyDown || e.kind == K::kKeyUp) {
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = static_cast<WORD>(e.vk);
      i.ki.dwFlags = e.kind == K::kKeyUp ? KEYEVENTF_KEYUP : 0;
    } else {
      i.type = INPUT_MOUSE;
      switch (e.kind) {
        case K::kMouseMove:
          // Absolute coordinates run 0..65535 over the virtual screen.
          i.mi.dx = MulDiv(e.point.x - vx, 65535, vw > 1 ? vw - 1 : 1);
          // With vy 0 and vh 1080, y 540 becomes 32798 and the last row, 1079, becomes 65535. The
          // guard avoids dividing by zero.
          i.mi.dy = MulDiv(e.point.y - vy, 65535, vh > 1 ? vh - 1 : 1);
          i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
          break;
        case K::kLeftDown: i.mi.dwFlags = MOUSEEVENTF_LEFTDOWN; break;
        case K::kLeftUp: i.mi.dwFlags = MOUSEEVENTF_LEFTUP; break;
        case K::kRightDown: i.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN; break;
        case K::kRightUp: i.mi.dwFlags = MOUSEEVENTF_RIGHTUP; break;
        case K::kWheel:
          i.mi.dwFlags = MOUSEEVENTF_WHEEL;
          // Turning the wheel back is a negative amount; the cast keeps its bits, so -120 travels
          // as 0xFFFFFF88.
          i.mi.mouseData = static_cast<DWORD>(e.wheel);
          break;
        default: break;
      }
    }
    in.push_back(i);
  }
  // Sending the batch in one call keeps other input from slipping in between its events. The
  // result is the number inserted, which can be less than the number given.
  return static_cast<int>(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)));
}

// ------------------------------------------------------------------------- hot keys

bool WinHotKeys::register_hot_key(int id, std::uint32_t modifiers, int vk) {
  // With no window given, WM_HOTKEY goes to the calling thread's queue, where wait_hot_key reads
  // it.
  return RegisterHotKey(nullptr, id, modifiers, static_cast<UINT>(vk));
}

bool WinHotKeys::unregister_hot_key(int id) { return UnregisterHotKey(nullptr, id); }

std::optional<int> WinHotKeys::wait_hot_key(std::stop_token stop) {
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue exists before the callback posts
  const DWORD thread = GetCurrentThreadId();
  // GetMessageW cannot watch a stop token, so a stop request is turned into WM_QUIT for this
  // thread. If stop was requested already, the callback runs right here and the loop ends when it
  // reads that message.
  std::stop_callback on_stop(stop, [thread] { PostThreadMessageW(thread, WM_QUIT, 0, 0); });
  for (;;) {
    const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error; both end the wait without a hot key.
    if (r <= 0) return std::nullopt;
    // wParam carries the id given to register_hot_key.
    if (msg.message == WM_HOTKEY) return static_cast<int>(msg.wParam);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace win32
