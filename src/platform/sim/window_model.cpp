/*
 * Keeps the sim's windows, monitors, stacking order and foreground as Windows would. `windows_`
 * maps handles to windows, while `top_` and each window's `children` list handles front to back; a
 * handle must be in exactly one such list, and rectangles are in screen coordinates, children's
 * included. In `top_` the topmost windows come first, then the normal ones, with Progman behind
 * them. Program calls such as `show_window` pass through the foreground rule, whereas the `user_`
 * methods bypass it; both share the `do_` placement helpers. Nothing here locks, so callers must
 * hold the mutex that guards the model.
 */
#include "platform/sim/window_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/sim/registry_model.h"

namespace sim {
using platform::Ancestor;
using platform::Hmonitor;
using platform::Hwnd;
using platform::Point;
using platform::Rect;
using platform::ShowCmd;
namespace ws = platform::ws;
namespace ws_ex = platform::ws_ex;
namespace swp = platform::swp;
namespace hwnd_insert = platform::hwnd_insert;

namespace {

// Where Windows parks minimised windows, far from any monitor. The real place stays in `normal`.
constexpr Rect kIconic{-32000, -32000, -32000 + 160, -32000 + 28};

bool iequals(const std::string& a, const std::string& b) { return ascii_lower(a) == ascii_lower(b); }

// Squared distance to the nearest pixel of the rectangle, 0 inside. Right and bottom are
// exclusive, hence the + 1: with right = 1920, x = 1919 gives 0 and x = 1920 gives 1.
long long distance2(const Rect& r, Point p) {
  const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
  const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

const char* role_name(Role r) {
  switch (r) {
    case Role::kProgman: return "progman";
    case Role::kDefView: return "defview";
    case Role::kFolderView: return "folderview";
    case Role::kWorkerW: return "workerw";
    case Role::kTaskbar: return "taskbar";
    case Role::kApp: return "app";
    case Role::kOwn: return "own";
  }
  return "app";
}

WindowModel::WindowModel(platform::Pid own_pid, platform::Pid shell_pid, std::string shell_exe)
    : own_pid_(own_pid), shell_pid_(shell_pid), shell_exe_(std::move(shell_exe)) {
  // The desktop has a handle but no entry in `windows_`, so `get` returns null for it and methods
  // that accept it test for `desktop_` first.
  desktop_ = new_handle();
}

// ------------------------------------------------------------------------------- monitors

void WindowModel::set_monitors(const std::vector<MonitorSpec>& specs) {
  monitors_.clear();
  for (const auto& s : specs) {
    // Handles are remembered by monitor name and outlive the monitor, so one that is unplugged and
    // comes back has its old handle again.
    auto [it, added] = monitor_handles_.try_emplace(s.name, 0);
    // The process id fills the upper half and a counter the lower: pid 0x1234 with counter 1 gives
    // 0x0000123440000001.
    if (added) it->second = (static_cast<Hmonitor>(own_pid_) << 32) | (0x40000000u + next_monitor_++);
    // The work area starts as the whole monitor; `update_shell_frame` then takes off the taskbar
    // and the strips.
    monitors_.push_back({it->second, s.name, s.rect, s.rect, s.scale, s.primary});
  }
  update_shell_frame();
}

Rect WindowModel::virtual_screen() const {
  if (monitors_.empty()) return {};
  // Starts from a real monitor rather than from zeros, which would pull the origin in. Monitors at
  // -1280..0 and 0..1920 give -1280..1920.
  Rect v = monitors_.front().rect;
  for (const auto& m : monitors_) {
    v.left = std::min(v.left, m.rect.left);
    v.top = std::min(v.top, m.rect.top);
    v.right = std::max(v.right, m.rect.right);
    v.bottom = std::max(v.bottom, m.rect.bottom);
  }
  return v;
}

// The monitor under the point, else the nearest one. The strict comparison lets the earlier
// monitor win a tie; 0 means there are no monitors.
Hmonitor WindowModel::monitor_from_point(Point p) const {
  Hmonitor best = 0;
  long long best_d = std::numeric_limits<long long>::max();
  for (const auto& m : monitors_) {
    const auto d = distance2(m.rect, p);
    if (d < best_d) best_d = d, best = m.handle;
  }
  return best;
}

Hmonitor WindowModel::monitor_from_rect(const Rect& r) const {
  Hmonitor best = 0;
  long long best_area = 0;
  for (const auto& m : monitors_) {
    const Rect i = platform::intersect(m.rect, r);
    const long long area = static_cast<long long>(i.width()) * i.height();
    if (area > best_area) best_area = area, best = m.handle;
  }
  if (best) return best;
  // Without any overlap the monitor nearest to the rectangle's centre is taken.
  return monitor_from_point({r.left + r.width() / 2, r.top + r.height() / 2});
}

Hmonitor WindowModel::monitor_from_window(Hwnd h) const {
  if (h == desktop_) {
    for (const auto& m : monitors_)
      if (m.primary) return m.handle;
  }
  const Window* w = get(h);
  if (!w) return 0;
  // A minimised window's `rect` lies off screen and would name the wrong monitor, so its restored
  // place counts.
  return monitor_from_rect(w->minimized() ? w->normal : w->rect);
}

// The pointer leads into `monitors_` and does not survive `set_monitors`.
const platform::DisplayMonitor* WindowModel::monitor(Hmonitor m) const {
  for (const auto& mon : monitors_)
    if (mon.handle == m) return &mon;
  return nullptr;
}

void WindowModel::set_app_bar_state(std::intptr_t state) {
  app_bar_state_ = state;
  update_shell_frame();
}

// No value means refused: the window is unknown or a child, or the strip is empty or not at a
// monitor's top. False means the same strip was already held, true that the work areas changed. A
// bar holds one strip; a new one replaces it.
std::optional<bool> WindowModel::reserve_top_strip(Hwnd bar, const Rect& strip) {
  const Window* w = get(bar);
  if (!w || w->parent || strip.empty()) return std::nullopt;
  const bool at_top = std::any_of(monitors_.begin(), monitors_.end(), [&](const platform::DisplayMonitor& m) {
    // The strip must start exactly at the monitor's top and overlap it sideways; merely touching
    // its left or right edge is not enough.
    return m.rect.top == strip.top && strip.left < m.rect.right && strip.right > m.rect.left;
  });
  if (!at_top) return std::nullopt;
  auto it = top_strips_.find(bar);
  if (it != top_strips_.end() && it->second == strip) return false;
  top_strips_[bar] = strip;
  update_shell_frame();
  return true;
}

bool WindowModel::release_strip(Hwnd bar) {
  if (!top_strips_.erase(bar)) return false;
  update_shell_frame();
  return true;
}

// Each monitor keeps its taskbar window, shown or hidden, across changes of the monitors and of
// the app-bar state, as Explorer's do; a monitor that is gone takes its taskbar with it.
void WindowModel::update_shell_frame() {
  const bool autohide = taskbar_autohide();
  std::unordered_map<Hmonitor, Hwnd> kept;
  for (auto& m : monitors_) {
    const int h = static_cast<int>(std::lround(kTaskbarHeight * m.scale));
    const Rect r = m.rect;
    // A hidden taskbar leaves two pixels showing: with bottom 1080 and h = 48 it spans 1078 to
    // 1126.
    const Rect place = autohide ? Rect{r.left, r.bottom - 2, r.right, r.bottom - 2 + h} : Rect{r.left, r.bottom - h, r.right, r.bottom};
    const char* cls = m.primary ? "Shell_TrayWnd" : "Shell_SecondaryTrayWnd";
    auto it = bars_.find(m.handle);
    Window* bar = it == bars_.end() ? nullptr : get(it->second);
    // An existing bar keeps its handle and is just moved. Its class is set again because the
    // primary monitor may have changed.
    if (bar) {
      bar->class_name = cls;
      bar->normal = place;
      set_rect(*bar, place);
      kept[m.handle] = bar->hwnd;
    } else {
      Window w;
      w.role = Role::kTaskbar;
      w.class_name = cls;
      w.pid = shell_pid_;
      w.exe = shell_exe_;
      w.rect = place;
      w.normal = place;
      w.style = ws::kPopup | ws::kVisible | ws::kClipSiblings | ws::kClipChildren;
      w.ex_style = ws_ex::kToolWindow | ws_ex::kTopmost;
      // "At the bottom" is relative to the band: as a topmost window it lands behind the other
      // topmost ones but before the normal ones.
      kept[m.handle] = insert(std::move(w), true);
    }
    // An auto-hidden taskbar takes nothing from the work area.
    m.work = autohide ? r : Rect{r.left, r.top, r.right, r.bottom - h};
    for (const auto& [owner, s] : top_strips_) {
      (void)owner;
      // Strips on one monitor do not add up, the lowest bottom counts: 32 and 40 give a top of 40.
      // The inner `min` keeps the top from passing the bottom.
      if (s.top == r.top && s.left < r.right && s.right > r.left) m.work.top = std::max(m.work.top, std::min(s.bottom, m.work.bottom));
    }
  }
  // Bars that were not carried over belong to monitors that are gone.
  for (const auto& [mon, h] : bars_)
    if (!kept.count(mon) && get(h)) destroy(h);
  bars_ = std::move(kept);
  const Rect vs = virtual_screen();
  for (auto& [h, w] : windows_) {
    (void)h;
    // The desktop's own windows span all monitors, so they follow changes of the virtual screen.
    if (w.role == Role::kProgman || w.role == Role::kDefView || w.role == Role::kFolderView || w.role == Role::kWorkerW) {
      w.normal = vs;
      set_rect(w, vs);
    }
  }
}

// ------------------------------------------------------------------------------- tree

Window* WindowModel::get(Hwnd h) {
  auto it = windows_.find(h);
  return it == windows_.end() ? nullptr : &it->second;
}

const Window* WindowModel::get(Hwnd h) const {
  auto it = windows_.find(h);
  return it == windows_.end() ? nullptr : &it->second;
}

bool WindowModel::is_window(Hwnd h) const { return h == desktop_ || windows_.count(h) > 0; }

// The list that holds the window's handle. A window whose parent is no longer in `windows_` would
// make `at` throw.
std::vector<Hwnd>& WindowModel::siblings(const Window& w) { return w.parent ? windows_.at(w.parent).children : top_; }

// Takes the handle out of its list but leaves the window and its `parent` as they are. The caller
// must link it again or erase it, and must call this before changing `parent`, which selects the
// list.
void WindowModel::unlink(const Window& w) {
  auto& list = siblings(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

// Puts `h` into `top_` as near to `index` as its band allows. The window must already be in
// `windows_`, with its topmost bit settled, and must not be in `top_`.
void WindowModel::insert_top_level(Hwnd h, std::size_t index) {
  const Window& w = windows_.at(h);
  const auto topmost = static_cast<std::size_t>(
      std::count_if(top_.begin(), top_.end(), [&](Hwnd t) { return windows_.at(t).topmost(); }));
  std::size_t lo = 0, hi = topmost;
  if (!w.topmost()) {
    lo = topmost;
    hi = top_.size();
    // Progman stays behind the other normal windows. With two topmost windows, three normal ones
    // and Progman, a normal window asked in at 0 lands at 2, and one asked in at 6 lands at 5.
    if (progman_ && h != progman_) {
      auto it = std::find(top_.begin(), top_.end(), progman_);
      if (it != top_.end()) hi = static_cast<std::size_t>(it - top_.begin());
    }
  }
  // `clamp` needs its bounds in order, which `max` ensures.
  index = std::clamp(index, lo, std::max(lo, hi));
  top_.insert(top_.begin() + static_cast<std::ptrdiff_t>(index), h);
}

Hwnd WindowModel::insert(Window w, bool at_bottom) {
  if (!w.hwnd) w.hwnd = new_handle();
  const Hwnd h = w.hwnd;
  // Read before `w` is moved from. The parent must exist, or `at` throws below.
  const Hwnd parent = w.parent;
  windows_.emplace(h, std::move(w));
  if (parent) {
    auto& kids = windows_.at(parent).children;
    kids.insert(at_bottom ? kids.end() : kids.begin(), h);
  } else {
    insert_top_level(h, at_bottom ? top_.size() : 0);
  }
  return h;
}

// Brings the window to the front of its siblings or of its band; a normal window never passes the
// topmost ones this way.
void WindowModel::raise(Hwnd h) {
  Window* w = get(h);
  if (!w) return;
  unlink(*w);
  if (w->parent)
    windows_.at(w->parent).children.insert(windows_.at(w->parent).children.begin(), h);
  else
    insert_top_level(h, 0);
}

// Children hold screen coordinates, so a move has to reach every descendant.
void WindowModel::shift(Hwnd h, int dx, int dy) {
  Window& w = windows_.at(h);
  w.rect = {w.rect.left + dx, w.rect.top + dy, w.rect.right + dx, w.rect.bottom + dy};
  for (Hwnd c : w.children) shift(c, dx, dy);
}

// Moves the children by the shift of the top left corner; a change of size alone leaves them in
// place. From (100, 100) to (150, 80) they shift by (50, -20).
void WindowModel::set_rect(Window& w, const Rect& r) {
  const int dx = r.left - w.rect.left, dy = r.top - w.rect.top;
  w.rect = r;
  if (dx || dy)
    for (Hwnd c : w.children) shift(c, dx, dy);
}

Hwnd WindowModel::add_app(const WindowSpec& spec) {
  Window w;
  w.role = Role::kApp;
  w.class_name = spec.class_name;
  w.title = spec.title;
  w.pid = spec.pid;
  w.exe = spec.exe;
  w.app_id = spec.app_id;
  w.rect = w.normal = spec.rect;
  // The state bits are left out here and set by the helpers below. With kMinimize already set,
  // `do_minimize` would return early and never move the window.
  w.style = spec.style & ~(ws::kMinimize | ws::kMaximize);
  w.ex_style = spec.ex_style;
  w.alpha = spec.alpha;
  w.cloaked = spec.cloaked;
  const Hwnd h = insert(std::move(w), false);
  Window& in = windows_.at(h);
  // The order matters: fullscreen saves whether the window was maximised, and minimising comes
  // last so that it records the state to restore.
  if (spec.maximized) do_maximize(in);
  if (spec.fullscreen) do_fullscreen(in, true);
  if (spec.minimized) do_minimize(in);
  // A scenario sets the foreground directly, without asking the foreground rule.
  if (spec.foreground) foreground_ = h;
  return h;
}

// Returns 0 when the given parent or owner does not exist. The desktop as parent means a top-level
// window.
Hwnd WindowModel::add_own(const platform::CreateWindowParams& p, std::string exe) {
  const Hwnd parent = p.parent == desktop_ ? 0 : p.parent;
  if (parent && !get(parent)) return 0;
  if (p.owner && !get(p.owner)) return 0;
  Window w;
  w.role = Role::kOwn;
  w.class_name = p.class_name;
  w.title = p.title;
  w.pid = own_pid_;
  w.exe = std::move(exe);
  w.parent = parent;
  w.owner = p.owner;
  w.rect = p.rect;
  if (parent) {
    const Rect& pr = windows_.at(parent).rect;
    // A child's rectangle arrives relative to its parent: (10, 5) in a parent at (100, 50) is
    // stored as (110, 55).
    w.rect = {pr.left + p.rect.left, pr.top + p.rect.top, pr.left + p.rect.right, pr.top + p.rect.bottom};
  }
  w.normal = w.rect;
  w.style = p.style & ~(ws::kMinimize | ws::kMaximize);
  // Topmost is a band of `top_`, so a child cannot have it.
  w.ex_style = parent ? p.ex_style & ~ws_ex::kTopmost : p.ex_style;
  if (w.ex_style & ws_ex::kLayered) w.alpha.reset();
  const Hwnd h = insert(std::move(w), false);
  Window& in = windows_.at(h);
  if (p.style & ws::kMaximize) do_maximize(in);
  if (p.style & ws::kMinimize) do_minimize(in);
  return h;
}

// Takes owned windows and children down first, then the window itself, as Windows does.
bool WindowModel::destroy(Hwnd h) {
  if (!get(h)) return false;
  std::vector<Hwnd> owned;
  // Collected before destroying, since each `destroy` erases from the map being walked.
  for (const auto& [k, v] : windows_)
    if (v.owner == h) owned.push_back(k);
  for (Hwnd o : owned) destroy(o);
  // A copy, because every child unlinks itself from the original list.
  const auto kids = windows_.at(h).children;
  for (Hwnd c : kids) destroy(c);
  unlink(windows_.at(h));
  windows_.erase(h);
  if (h == progman_) progman_ = 0;
  // A bar that dies with a strip reserved gives the work area back.
  if (top_strips_.erase(h)) update_shell_frame();
  fix_foreground();
  return true;
}

// Searches one level, front to back, like FindWindowEx: class names match without regard to case,
// titles exactly. `after` resumes behind an earlier hit, and gives 0 if it is not in that list.
Hwnd WindowModel::find(Hwnd parent, Hwnd after, const std::optional<std::string>& class_name,
                       const std::optional<std::string>& title) const {
  const std::vector<Hwnd>* list = &top_;
  if (parent && parent != desktop_) {
    const Window* p = get(parent);
    if (!p) return 0;
    list = &p->children;
  }
  auto it = list->begin();
  if (after) {
    it = std::find(list->begin(), list->end(), after);
    if (it == list->end()) return 0;
    ++it;
  }
  for (; it != list->end(); ++it) {
    const Window& c = windows_.at(*it);
    if (class_name && !iequals(c.class_name, *class_name)) continue;
    if (title && c.title != *title) continue;
    return *it;
  }
  return 0;
}

// Depth first: each child is followed by its own descendants before its next sibling. The window
// itself is not included.
std::vector<Hwnd> WindowModel::descendants(Hwnd h) const {
  std::vector<Hwnd> out;
  const Window* w = get(h);
  if (!w) return out;
  for (Hwnd c : w->children) {
    out.push_back(c);
    auto sub = descendants(c);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

// Back to front, a parent before its children: with `top_` {A, B} and A's children {a1, a2} the
// result is B, A, a2, a1. Hidden and minimised windows are included.
std::vector<Hwnd> WindowModel::paint_order() const {
  std::vector<Hwnd> out;
  out.reserve(windows_.size());
  auto emit = [&](auto& self, Hwnd h) -> void {
    out.push_back(h);
    const auto& kids = windows_.at(h).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) self(self, *it);
  };
  for (auto it = top_.rbegin(); it != top_.rend(); ++it) emit(emit, *it);
  return out;
}

// Takes the frontmost top-level window that can be hit at the point, then goes down through the
// first matching child at each level. A child is found just where its parents contain the point
// too. 0 means that nothing but the desktop is there.
Hwnd WindowModel::window_from_point(Point p) const {
  for (Hwnd t : top_) {
    const Window& w = windows_.at(t);
    if (!(w.style & ws::kVisible) || w.minimized() || w.cloaked || w.click_through() || !w.rect.contains(p)) continue;
    Hwnd hit = t;
    bool deeper = true;
    while (deeper) {
      deeper = false;
      for (Hwnd c : windows_.at(hit).children) {
        const Window& cw = windows_.at(c);
        if ((cw.style & ws::kVisible) && !cw.click_through() && cw.rect.contains(p)) {
          hit = c;
          deeper = true;
          break;
        }
      }
    }
    return hit;
  }
  return 0;
}

Hwnd WindowModel::ancestor(Hwnd h, Ancestor kind) const {
  const Window* w = get(h);
  if (!w) return 0;
  // A top-level window's parent is the desktop here, whereas `parent_of` gives its owner or 0.
  if (kind == Ancestor::kParent) return w->parent ? w->parent : desktop_;
  while (w->parent) w = get(w->parent);
  if (kind == Ancestor::kRootOwner)
    while (w->owner && get(w->owner)) {
      w = get(w->owner);
      while (w->parent) w = get(w->parent);
    }
  return w->hwnd;
}

// As GetParent answers: a child's parent, a popup's owner, and 0 for other top-level windows.
Hwnd WindowModel::parent_of(Hwnd h) const {
  const Window* w = get(h);
  if (!w) return 0;
  if (w->parent) return w->parent;
  if ((w->style & ws::kPopup) && w->owner) return w->owner;
  return 0;
}

// A window shows only if its whole chain of parents has kVisible; an unknown handle is not
// visible.
bool WindowModel::visible(Hwnd h) const {
  for (const Window* w = get(h); w; w = w->parent ? get(w->parent) : nullptr)
    if (!(w->style & ws::kVisible)) return false;
  return get(h) != nullptr;
}

std::optional<Rect> WindowModel::frame_bounds(Hwnd h) const {
  const Window* w = get(h);
  if (!w) return std::nullopt;
  // Sizable top-level windows have an invisible border on the left, right and bottom but not at
  // the top. Since `maximized_rect` reaches beyond the work area by the same amount, a maximised
  // window's frame is exactly the work area.
  if (w->parent || !(w->style & ws::kThickFrame) || w->minimized()) return w->rect;
  const int b = kInvisibleBorder;
  return Rect{w->rect.left + b, w->rect.top, w->rect.right - b, w->rect.bottom - b};
}

std::uint32_t WindowModel::get_long(Hwnd h, platform::WindowLong which) const {
  const Window* w = get(h);
  if (!w) return 0;
  return which == platform::WindowLong::kStyle ? w->style : w->ex_style;
}

// Returns the previous value, or 0 for an unknown window. Bits that other calls own are carried
// over from the old value whatever `value` says.
std::uint32_t WindowModel::set_long(Hwnd h, platform::WindowLong which, std::uint32_t value) {
  Window* w = get(h);
  if (!w) return 0;
  if (which == platform::WindowLong::kStyle) {
    // Visibility and minimised/maximised state change through ShowWindow only.
    constexpr std::uint32_t keep = ws::kVisible | ws::kMinimize | ws::kMaximize;
    const auto prev = w->style;
    w->style = (value & ~keep) | (prev & keep);
    return prev;
  }
  // Topmost changes through SetWindowPos only.
  const auto prev = w->ex_style;
  w->ex_style = (value & ~ws_ex::kTopmost) | (prev & ws_ex::kTopmost);
  // Dropping the layered style forgets the alpha, so a window made layered again starts without
  // one.
  if (!(w->ex_style & ws_ex::kLayered)) w->alpha.reset();
  return prev;
}

bool WindowModel::set_alpha(Hwnd h, std::uint8_t alpha) {
  Window* w = get(h);
  if (!w || !(w->ex_style & ws_ex::kLayered)) return false;
  w->alpha = alpha;
  return true;
}

bool WindowModel::set_title(Hwnd h, const std::string& title) {
  Window* w = get(h);
  if (!w) return false;
  w->title = title;
  return true;
}

// ------------------------------------------------------------------------------- placement

Rect WindowModel::maximized_rect(const Window& w) const {
  // Goes by the restored place, as `rect` may be the off-screen one of a minimised window.
  const auto* m = monitor(monitor_from_rect(w.normal));
  const Rect work = m ? m->work : w.normal;
  if (w.parent || !(w.style & ws::kThickFrame)) return work;
  const int b = kInvisibleBorder;
  return {work.left - b, work.top, work.right + b, work.bottom + b};
}

void WindowModel::do_minimize(Window& w) {
  // A second minimise must not get further: kMaximize is cleared by then, and `restore_maximized`
  // would be overwritten with false.
  if (w.minimized()) return;
  w.restore_maximized = w.maximized();
  w.style = (w.style | ws::kMinimize) & ~ws::kMaximize;
  set_rect(w, kIconic);
}

// Leaves `normal` alone, which is what a later restore goes back to.
void WindowModel::do_maximize(Window& w) {
  w.style = (w.style | ws::kMaximize) & ~ws::kMinimize;
  w.restore_maximized = false;
  set_rect(w, maximized_rect(w));
}

void WindowModel::do_restore(Window& w, bool to_maximized) {
  if (to_maximized) {
    do_maximize(w);
    return;
  }
  w.style &= ~(ws::kMinimize | ws::kMaximize);
  w.restore_maximized = false;
  set_rect(w, w.normal);
}

// Entering saves style, restored place and maximised state in `windowed`, whose presence is itself
// the fullscreen flag; leaving puts them back. Asking for the current state does nothing.
void WindowModel::do_fullscreen(Window& w, bool on) {
  if (on == w.windowed.has_value()) return;
  if (on) {
    const auto* m = monitor(monitor_from_rect(w.minimized() ? w.normal : w.rect));
    // Must come before the style and `normal` are overwritten below.
    w.windowed = Window::Windowed{w.style, w.normal, w.maximized()};
    constexpr std::uint32_t frame = ws::kCaption | ws::kThickFrame | ws::kSysMenu | ws::kMinimizeBox | ws::kMaximizeBox;
    w.style = ((w.style & ~(frame | ws::kMaximize | ws::kMinimize)) | ws::kPopup | ws::kVisible);
    w.restore_maximized = false;
    // Restoring it from the taskbar brings it back full screen.
    w.normal = m ? m->rect : w.normal;
    set_rect(w, w.normal);
    return;
  }
  // Copied out, since the reset destroys the saved state.
  const Window::Windowed back = *w.windowed;
  w.windowed.reset();
  w.style = (back.style & ~(ws::kMaximize | ws::kMinimize)) | ws::kVisible;
  w.normal = back.rect;
  if (back.maximized)
    do_maximize(w);
  else
    set_rect(w, back.rect);
}

// Returns the previous parent, the desktop for a top-level window, or 0 on failure. Setting the
// parent it already has changes neither place nor order.
Hwnd WindowModel::set_parent(Hwnd child, Hwnd new_parent) {
  Window* w = get(child);
  if (!w) return 0;
  if (new_parent == desktop_) new_parent = 0;
  if (new_parent) {
    if (new_parent == child || !get(new_parent)) return 0;
    // Refuses a parent that is the child's own descendant; such a loop would make `shift` and the
    // climbs through parents run forever.
    for (Hwnd a = new_parent; a; a = windows_.at(a).parent)
      if (a == child) return 0;
  }
  const Hwnd previous = w->parent ? w->parent : desktop_;
  if (w->parent == new_parent) return previous;
  const Point old_origin = w->parent ? Point{windows_.at(w->parent).rect.left, windows_.at(w->parent).rect.top} : Point{};
  const Point new_origin = new_parent ? Point{windows_.at(new_parent).rect.left, windows_.at(new_parent).rect.top} : Point{};
  unlink(*w);
  w->parent = new_parent;
  // Keeps the position relative to the parent: a child at (110, 60) in a parent at (100, 50) goes
  // to (310, 210) under a parent at (300, 200). A top-level window counts from (0, 0).
  const int dx = new_origin.x - old_origin.x, dy = new_origin.y - old_origin.y;
  shift(child, dx, dy);
  w->normal = {w->normal.left + dx, w->normal.top + dy, w->normal.right + dx, w->normal.bottom + dy};
  if (new_parent) {
    w->ex_style &= ~ws_ex::kTopmost;
    auto& kids = windows_.at(new_parent).children;
    kids.insert(kids.begin(), child);
  } else {
    insert_top_level(child, 0);
  }
  // The foreground window may just have become a child, which cannot hold the foreground.
  fix_foreground();
  return previous;
}

// Works in a fixed order: stacking, place, visibility, activation. An unknown window or an `after`
// that is not a sibling fails before anything has changed.
bool WindowModel::set_window_pos(Hwnd h, Hwnd after, int x, int y, int cx, int cy, std::uint32_t flags) {
  Window* w = get(h);
  if (!w) return false;
  // Progman keeps its place at the back; the rest of the call still applies to it.
  if (!(flags & swp::kNoZOrder) && w->hwnd != progman_) {
    const bool special = after == hwnd_insert::kTop || after == hwnd_insert::kBottom ||
                         after == hwnd_insert::kTopmost || after == hwnd_insert::kNoTopmost;
    if (!special) {
      const Window* a = get(after);
      if (!a || a->parent != w->parent) return false;
    }
    if (after == h) {
      // stays where it is
    } else if (w->parent) {
      auto& kids = windows_.at(w->parent).children;
      kids.erase(std::remove(kids.begin(), kids.end(), h), kids.end());
      if (after == hwnd_insert::kBottom)
        kids.push_back(h);
      else if (special)
        kids.insert(kids.begin(), h);
      else
        kids.insert(std::find(kids.begin(), kids.end(), after) + 1, h);
    } else if (after == hwnd_insert::kNoTopmost && !w->topmost()) {
      // already in the normal band: no change
    } else {
      // Unlinked first, so that the positions and band sizes worked out below no longer count the
      // window itself.
      unlink(*w);
      if (after == hwnd_insert::kTopmost) {
        w->ex_style |= ws_ex::kTopmost;
        insert_top_level(h, 0);
      } else if (after == hwnd_insert::kNoTopmost) {
        w->ex_style &= ~ws_ex::kTopmost;
        insert_top_level(h, 0);
      } else if (after == hwnd_insert::kTop) {
        insert_top_level(h, 0);
      } else if (after == hwnd_insert::kBottom) {
        // Sending a topmost window to the bottom also ends its topmost state, or the band would
        // hold it above the normal windows.
        w->ex_style &= ~ws_ex::kTopmost;
        insert_top_level(h, top_.size());
      } else {
        const auto pos = std::find(top_.begin(), top_.end(), after) - top_.begin();
        // Directly behind `after`, within the window's own band: a normal window put behind a
        // topmost one lands at the front of the normal band.
        insert_top_level(h, static_cast<std::size_t>(pos) + 1);
      }
    }
  }
  if (!(flags & swp::kNoMove) || !(flags & swp::kNoSize)) {
    Point origin{};
    if (w->parent) origin = {windows_.at(w->parent).rect.left, windows_.at(w->parent).rect.top};
    // Placing a minimised window changes where it will be restored and leaves it minimised.
    Rect& target = w->minimized() ? w->normal : w->rect;
    Rect r = target;
    // The move keeps the size and the resize below keeps the corner, so either can be skipped
    // alone. For a child x and y count from its parent's corner.
    if (!(flags & swp::kNoMove)) r = {origin.x + x, origin.y + y, origin.x + x + r.width(), origin.y + y + r.height()};
    if (!(flags & swp::kNoSize)) r = {r.left, r.top, r.left + std::max(cx, 0), r.top + std::max(cy, 0)};
    if (w->minimized()) {
      w->normal = r;
    } else {
      set_rect(*w, r);
      // A maximised window keeps its old restored place.
      if (!w->maximized()) w->normal = r;
    }
  }
  if (flags & swp::kShowWindow) w->style |= ws::kVisible;
  if (flags & swp::kHideWindow) {
    w->style &= ~ws::kVisible;
    fix_foreground();
  }
  // Activation follows unless the flags forbid it, but still has to pass the foreground rule.
  if (!(flags & swp::kNoActivate) && !w->parent && (w->style & ws::kVisible)) activate(h, Requester::kLocal);
  return true;
}

// Returns whether the window was visible before, as ShowWindow does, not whether the call worked.
bool WindowModel::show_window(Hwnd h, ShowCmd cmd, Requester who) {
  Window* w = get(h);
  if (!w) return false;
  const bool was_visible = w->style & ws::kVisible;
  switch (cmd) {
    case ShowCmd::kHide:
      w->style &= ~ws::kVisible;
      fix_foreground();
      break;
    case ShowCmd::kShowNormal:
      do_restore(*w, false);
      w->style |= ws::kVisible;
      activate(h, who);
      break;
    case ShowCmd::kShowNoActivate:
      do_restore(*w, false);
      w->style |= ws::kVisible;
      break;
    case ShowCmd::kShowMinimized:
    case ShowCmd::kMinimize:
    case ShowCmd::kShowMinNoActive:
      do_minimize(*w);
      // Minimising marks the window visible as well; it then loses the foreground in
      // `fix_foreground`.
      w->style |= ws::kVisible;
      fix_foreground();
      break;
    case ShowCmd::kMaximize:
      do_maximize(*w);
      w->style |= ws::kVisible;
      activate(h, who);
      break;
    case ShowCmd::kShow:
      w->style |= ws::kVisible;
      activate(h, who);
      break;
    case ShowCmd::kShowNa:
      w->style |= ws::kVisible;
      break;
    case ShowCmd::kRestore:
      // A window minimised while maximised returns to maximised; a maximised one returns to its
      // normal place. In any other state the place is kept.
      if (w->minimized())
        do_restore(*w, w->restore_maximized);
      else if (w->maximized())
        do_restore(*w, false);
      w->style |= ws::kVisible;
      activate(h, who);
      break;
  }
  return was_visible;
}

// ------------------------------------------------------------------------------- foreground

bool WindowModel::may_take_foreground(Requester who) const {
  switch (rule_) {
    case ForegroundRule::kAllow: return true;
    case ForegroundRule::kRefuse: return false;
    case ForegroundRule::kWindows: break;
  }
  // Under Windows' rule a peer, or a program that had the last input, may take the foreground;
  // otherwise it must be free or held by one of our own windows.
  if (who == Requester::kPeer || last_input_ours_) return true;
  const Window* fg = get(foreground_);
  return !fg || fg->role == Role::kOwn;
}

// Skips the rule, so callers ask it first or act for the user. The window comes to the front of
// its band.
void WindowModel::force_foreground(Hwnd h) {
  foreground_ = h;
  raise(h);
}

void WindowModel::activate(Hwnd h, Requester who) {
  const Window* w = get(h);
  // A window that already has the foreground is not raised again.
  if (!w || w->parent || foreground_ == h) return;
  if (may_take_foreground(who)) force_foreground(h);
}

// Applies to the top-level window above `h`. `refused` is written just when the rule says no, so
// the caller must set it to false beforehand and can then tell a refusal from an unknown window.
bool WindowModel::set_foreground(Hwnd h, Requester who, bool* refused) {
  if (!get(h)) return false;
  const Hwnd root = ancestor(h, Ancestor::kRoot);
  if (!may_take_foreground(who)) {
    if (refused) *refused = true;
    return false;
  }
  force_foreground(root);
  return true;
}

// To be called after any change that can unseat the foreground window. If it is gone, hidden,
// minimised or now a child, the frontmost visible app or own window takes over; the shell's
// windows are passed over. An empty foreground stays empty.
void WindowModel::fix_foreground() {
  if (!foreground_) return;
  const Window* fg = get(foreground_);
  if (fg && !fg->parent && (fg->style & ws::kVisible) && !fg->minimized()) return;
  foreground_ = 0;
  for (Hwnd t : top_) {
    const Window& w = windows_.at(t);
    if ((w.role == Role::kApp || w.role == Role::kOwn) && (w.style & ws::kVisible) && !w.minimized() && !w.cloaked) {
      foreground_ = t;
      return;
    }
  }
}

void WindowModel::settle_foreground() {
  if (foreground_) return;
  foreground_ = 1;  // an invalid handle, so that fix_foreground looks for one
  fix_foreground();
}

// Remembers whether the click hit one of our windows, which `may_take_foreground` consults. A
// click on nothing counts as not ours.
void WindowModel::note_click(Point p) {
  const Hwnd root = ancestor(window_from_point(p), Ancestor::kRoot);
  const Window* w = get(root);
  last_input_ours_ = w && w->role == Role::kOwn;
}

// ------------------------------------------------------------------------------- the user

bool WindowModel::user_activate(Hwnd h) {
  const Hwnd root = ancestor(h, Ancestor::kRoot);
  Window* w = get(root);
  if (!w) return false;
  // Brings a minimised window back in the state it was minimised from, before it takes the
  // foreground.
  if (w->minimized()) do_restore(*w, w->restore_maximized);
  last_input_ours_ = w->role == Role::kOwn;
  // A press on a window that never activates leaves the foreground where it was.
  if (!(w->ex_style & ws_ex::kNoActivate)) force_foreground(root);
  return true;
}

// `r` is in screen coordinates even for a child, unlike the position given to `set_window_pos`.
bool WindowModel::user_move(Hwnd h, const Rect& r) {
  Window* w = get(h);
  if (!w) return false;
  if (!w->parent) {
    if (w->windowed) {
      // Moving a fullscreen window ends that state: the saved frame comes back, while the saved
      // place is dropped in favour of `r`. The state bits are cleared after this, since the saved
      // style may carry kMaximize.
      w->style = w->windowed->style | (w->style & ws::kVisible);
      w->windowed.reset();
    }
    w->style &= ~(ws::kMinimize | ws::kMaximize);
    w->restore_maximized = false;
    w->normal = r;
  }
  set_rect(*w, r);
  return true;
}

bool WindowModel::user_minimize(Hwnd h) {
  Window* w = get(h);
  if (!w || w->parent) return false;
  do_minimize(*w);
  fix_foreground();
  return true;
}

bool WindowModel::user_maximize(Hwnd h) {
  Window* w = get(h);
  if (!w || w->parent) return false;
  // Leaves fullscreen first, so that `normal` is the window's own place again and not the whole
  // monitor.
  do_fullscreen(*w, false);
  do_maximize(*w);
  w->style |= ws::kVisible;
  last_input_ours_ = w->role == Role::kOwn;
  force_foreground(h);
  return true;
}

bool WindowModel::user_fullscreen(Hwnd h, bool on) {
  Window* w = get(h);
  if (!w || w->parent) return false;
  do_fullscreen(*w, on);
  // Just entering fullscreen counts as input and takes the foreground.
  if (on) {
    last_input_ours_ = w->role == Role::kOwn;
    force_foreground(h);
  }
  return true;
}

bool WindowModel::user_restore(Hwnd h) {
  Window* w = get(h);
  if (!w || w->parent) return false;
  // A fullscreen window that is minimised first comes back full screen, because its `normal` is
  // the monitor; a second restore then leaves fullscreen.
  if (w->windowed && !w->minimized())
    do_fullscreen(*w, false);
  else
    do_restore(*w, w->minimized() && w->restore_maximized);
  w->style |= ws::kVisible;
  last_input_ours_ = w->role == Role::kOwn;
  force_foreground(h);
  return true;
}

}  // namespace sim
