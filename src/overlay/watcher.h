// The overlay-watcher engine that the island, the dock, the control centre and the menu bar
// share. Every 50 ms a tick reads the cursor and the left button, runs the cover and full-screen
// tests on every tenth tick, asks the overlay's own rules what they want, and then carries out
// only what changed: the window's click-through switch, hiding it and showing it again on top,
// and the page's :hover and :visible events (the visible flag also again at fixed ticks when the
// overlay asks for it). The overlay supplies its window, its screen, what the cover tests look
// at, its rules and the phases of its ticks; the engine holds no lock of the overlay's while it
// calls the shell. The watchers of all overlays tick in turn on one beat of the watchers' thread
// (base/pulse.h): one wake-up a period serves them all.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/pulse.h"
#include "desk/sample.h"
#include "overlay/desktop_walk.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/event_name.h"

namespace overlay {

// An instant of the monotonic clock.
using Instant = std::chrono::nanoseconds;

inline constexpr std::chrono::milliseconds kTick{50};
// The cover and full-screen tests run on every tenth tick, at the overlay's phase.
inline constexpr std::uint64_t kProbeEvery = 10;

// Which ticks carry the engine's periodic work, as tick mod period = phase.
struct Schedule {
  std::uint64_t probe_phase = 1;   // the cover tests: ticks 1, 11, 21, ... by default
  std::uint64_t resend_every = 0;  // the visible flag told again; 0: only on change
  std::uint64_t resend_phase = 0;
};

// Logical pixels times a scale, as whole physical pixels: truncated toward zero, saturated to 32
// bits, not-a-number as 0.
int px(double v);
// The same, rounded half away from zero.
int px_round(double v);

// The monitor the overlay sits on: its full bounds in physical pixels and its scale factor.
struct Screen {
  platform::Rect rect;
  double scale = 1.0;
};

// The cursor, the left button, the monitors and the time, as one beat reads them once for all its
// watchers.
using Input = desk::DeskSample;

// What the cover tests look at on a probe tick.
struct Probe {
  std::vector<platform::Point> points;  // covered when another visible window holds one of them
  bool fullscreen_test = false;         // whether to look for a full-screen application over the screen
  std::optional<platform::Rect> fullscreen_area;  // where to look instead of the screen
  bool keep_fullscreen = false;  // no full-screen test this time: the last result stands
};

// One tick as the rules see it.
struct Frame {
  std::uint64_t tick = 0;  // 1 on the first tick
  Instant now{};
  Screen screen;
  std::optional<platform::Point> cursor;  // none when it cannot be read
  bool left_down = false;
  bool covered = false;     // the last cover test
  bool fullscreen = false;  // the last full-screen test
  bool probed = false;      // the tests ran on this tick
  std::optional<bool> shown;  // the visibility last reported to the page; none after a fresh start
  bool hovering = false;      // the hover last reported to the page
};

// What the rules want once a tick is decided.
struct Want {
  bool hover = false;
  bool click_through = true;
  bool visible = true;  // as the page is told; the window itself stays shown unless `hidden`
  bool hidden = false;
};

// The window itself hidden over a full-screen application: a delay after the page was told the
// overlay is tucked away (its own animation comes first), and shown again once it is visible.
class DelayedHide {
 public:
  // This tick's visibility against the one last reported; true while the window is to be hidden.
  bool step(const Frame& frame, bool visible, std::chrono::nanoseconds delay);

 private:
  std::optional<Instant> hide_at_;
  bool hidden_ = false;
};

// One overlay's part. Its methods run on the watcher's thread, one tick at a time.
class Overlay {
 public:
  virtual ~Overlay() = default;
  // The setting that switches the overlay on.
  virtual bool enabled() = 0;
  // True once after a fresh start was asked for from outside (a wake from sleep).
  virtual bool take_reset() { return false; }
  // Forgets the rules' own state: on a reset, and when the window was made anew.
  virtual void reset() = 0;
  // Work of some ticks that concerns the window (the island's drop-target refresh, the dock's
  // placement and styles).
  virtual void periodic(std::uint64_t tick, const Input& input) {
    (void)tick;
    (void)input;
  }
  // The overlay's monitor, from the beat's input; none ends the tick with everything kept.
  virtual std::optional<Screen> screen(const Input& input) = 0;
  virtual Probe probe(const Screen& screen) = 0;
  virtual Want decide(const Frame& frame) = 0;
};

// The overlay's window label and its two events to the page.
struct Identity {
  std::string_view label;
  state::EventName hover_event;
  state::EventName visible_event;
};

class Watcher {
 public:
  Watcher(Identity id, Overlay& overlay, shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
          Schedule schedule = {});

  // One tick at once: one beat of the watchers' thread, also called by tests and benchmarks.
  // Whether the overlay's window was there.
  bool tick();
  // The same with the beat's input, read into `input` by the first watcher that needs it.
  bool tick(std::optional<Input>& input);
  std::string_view label() const { return id_.label; }
  // The walk of the windows this watcher's cover tests look at, shared with the other watchers
  // of its beat; by default its own.
  void share_walk(DesktopWalk& walk) { shared_walk_ = &walk; }

 private:
  void fresh_start(bool same_window);
  void probe(const Screen& screen, platform::Hwnd own);
  void apply(const Want& want);

  Identity id_;
  Schedule schedule_;
  Overlay& overlay_;
  shell::Shell& shell_;
  platform::Platform& platform_;
  base::Clock& clock_;

  std::uint64_t tick_ = 0;
  platform::Hwnd window_ = 0;  // the window of the last tick that found one
  std::optional<std::uint64_t> window_changes_;  // the shell's count when handle_ was looked up
  platform::Hwnd handle_ = 0;
  bool covered_ = false;
  bool fullscreen_ = false;
  // What each test was last asked: the same question at the same desktop generation gets the
  // same answer, so it is not walked again.
  struct CoverAsked {
    std::uint64_t generation;
    platform::Hwnd own;
    std::vector<platform::Point> points;
    bool operator==(const CoverAsked&) const = default;
  };
  struct FullscreenAsked {
    std::uint64_t generation;
    platform::Hwnd own;
    bool test;
    platform::Rect area;
    bool operator==(const FullscreenAsked&) const = default;
  };
  std::optional<CoverAsked> cover_asked_;
  std::optional<FullscreenAsked> fullscreen_asked_;
  DesktopWalk own_walk_;
  DesktopWalk* shared_walk_ = nullptr;
  // What the window and the page were last given.
  std::optional<bool> click_through_;
  std::optional<bool> shown_;
  bool hovering_ = false;
  bool hidden_ = false;
};

// One beat of the watchers: each ticks, in the order given, on one reading of the input, left in
// `input` when one of them needed it. While none of their windows exists they look for one only
// on the idle beats.
base::Pace tick_watchers(std::span<Watcher* const> watchers);
base::Pace tick_watchers(std::span<Watcher* const> watchers, std::optional<Input>& input);

}  // namespace overlay
