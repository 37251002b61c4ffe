// What the core relies on from windows, monitors, the cursor and keys, and hot keys.
#include <stop_token>
#include <thread>

#include "platform/contract/contract.h"

namespace contract {
namespace {

using platform::Hwnd;
using platform::Rect;
namespace ws = platform::ws;
namespace ws_ex = platform::ws_ex;
namespace swp = platform::swp;

TEST_F(Contract, ZOrderIsTopmostFirstAndSetWindowPosReordersIt) {
  CONTRACT_SKIP_IF_GAP("display");
  auto& w = t_->windows();
  const Hwnd a = window("a", {100, 100, 300, 300});
  const Hwnd b = window("b", {150, 150, 350, 350});
  ASSERT_TRUE(a && b);
  auto order = w.enum_windows();
  ASSERT_GE(index_of(order, a), 0);
  EXPECT_LT(index_of(order, b), index_of(order, a)) << "a new window opens above the older one";

  // These flags limit the call to the order: the four zeros passed as position and size are
  // ignored, and the foreground window stays as it is.
  const std::uint32_t keep = swp::kNoMove | swp::kNoSize | swp::kNoActivate;
  ASSERT_TRUE(w.set_window_pos(a, platform::hwnd_insert::kTop, 0, 0, 0, 0, keep));
  order = w.enum_windows();
  EXPECT_LT(index_of(order, a), index_of(order, b));
  ASSERT_TRUE(w.set_window_pos(a, b, 0, 0, 0, 0, keep));  // a goes just below b
  order = w.enum_windows();
  EXPECT_EQ(index_of(order, a), index_of(order, b) + 1);

  // Topmost windows come before every other; leaving the band puts it back among them.
  ASSERT_TRUE(w.set_window_pos(a, platform::hwnd_insert::kTopmost, 0, 0, 0, 0, keep));
  // set_window_pos sets and clears this bit itself; the test never writes the style, so the bit
  // shows that the window really entered or left the topmost band.
  EXPECT_TRUE(w.get_window_long(a, platform::WindowLong::kExStyle) & ws_ex::kTopmost);
  order = w.enum_windows();
  EXPECT_LT(index_of(order, a), index_of(order, b));
  ASSERT_TRUE(w.set_window_pos(a, platform::hwnd_insert::kNoTopmost, 0, 0, 0, 0, keep));
  EXPECT_FALSE(w.get_window_long(a, platform::WindowLong::kExStyle) & ws_ex::kTopmost);

  // The call takes a position and a size while the rectangle holds edges: 10 + 110 gives right 120
  // and 20 + 70 gives bottom 90. kNoZOrder makes the 0 insert-after handle meaningless; without
  // it, 0 would mean the top.
  ASSERT_TRUE(w.set_window_pos(b, 0, 10, 20, 110, 70, swp::kNoZOrder | swp::kNoActivate));
  EXPECT_EQ(w.get_window_rect(b), (Rect{10, 20, 120, 90}));
  EXPECT_FALSE(w.set_window_pos(0xdead0000, 0, 0, 0, 1, 1, swp::kNoZOrder));
}

TEST_F(Contract, SetParentMovesAWindowBetweenParentsAndBackToTheTop) {
  CONTRACT_SKIP_IF_GAP("display");
  auto& w = t_->windows();
  const Hwnd a = window("a", {0, 0, 400, 400});
  const Hwnd b = window("b", {400, 0, 800, 400});
  const Hwnd c = window("c", {10, 10, 50, 50}, ws::kChild, 0, a);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(w.get_parent(c), a);
  EXPECT_EQ(w.get_ancestor(c, platform::Ancestor::kRoot), a);
  EXPECT_EQ(w.get_ancestor(a, platform::Ancestor::kParent), w.get_desktop_window())
      << "a top-level window's parent is the desktop window";
  // index_of gives -1 for a window that is not in the list, and the parent checks below use this
  // for absence.
  EXPECT_EQ(index_of(w.enum_windows(), c), -1) << "a child is no top-level window";
  EXPECT_GE(index_of(w.enum_child_windows(a), c), 0);

  EXPECT_EQ(w.set_parent(c, b), a) << "SetParent answers the previous parent";
  EXPECT_EQ(w.get_parent(c), b);
  EXPECT_EQ(index_of(w.enum_child_windows(a), c), -1);
  EXPECT_GE(index_of(w.enum_child_windows(b), c), 0);
  // By now c is a child of b, so this would close a loop. The refusal answers 0, the same value as
  // no window.
  EXPECT_EQ(w.set_parent(b, c), 0u) << "a window cannot become its own descendant's child";

  const Hwnd d = window("d", {0, 0, 20, 20});
  EXPECT_EQ(w.set_parent(d, a), w.get_desktop_window()) << "a top-level window's previous parent is the desktop";
  // The parent is read through get_ancestor because GetParent goes by the window's style and can
  // answer an owner or nothing for a window that was not made as a child.
  EXPECT_EQ(w.get_ancestor(d, platform::Ancestor::kParent), a);
  // A parent of 0 stands for the desktop, so d becomes a top-level window again and the
  // enumeration lists it.
  EXPECT_EQ(w.set_parent(d, 0), a);
  EXPECT_GE(index_of(w.enum_windows(), d), 0);
}

TEST_F(Contract, StylesReadBackAndVisibilityFollowsTheParents) {
  CONTRACT_SKIP_IF_GAP("display");
  auto& w = t_->windows();
  const Hwnd a = window("styled", {0, 0, 200, 200}, ws::kPopup, ws_ex::kToolWindow);
  const Hwnd c = window("child", {0, 0, 20, 20}, ws::kChild, 0, a);
  ASSERT_TRUE(a && c);
  EXPECT_EQ(w.get_class_name(a), "QuillbeamContract");
  EXPECT_EQ(w.get_window_text(a), "styled");
  // The text mixes ASCII with characters of two and three bytes in UTF-8, so a conversion through
  // a narrow code page or a length counted in the wrong unit would show when it is read back.
  ASSERT_TRUE(w.set_window_text(a, "Vidéos 日"));
  EXPECT_EQ(w.get_window_text(a), "Vidéos 日");
  // Class and title must both match, and the new title is found, so the search goes by the current
  // text and not the one given at creation.
  EXPECT_EQ(w.find_window(std::string("QuillbeamContract"), std::string("Vidéos 日")), a);
  EXPECT_EQ(w.get_window_process_id(a), t_->processes().current_pid());

  const auto style = w.get_window_long(a, platform::WindowLong::kStyle);
  EXPECT_TRUE(style & ws::kPopup);
  EXPECT_TRUE(style & ws::kVisible);
  const auto ex = w.get_window_long(a, platform::WindowLong::kExStyle);
  EXPECT_TRUE(ex & ws_ex::kToolWindow);
  // The new value replaces the whole style word, so the old bits are carried over with the new
  // one; writing kNoActivate alone would drop kToolWindow.
  EXPECT_EQ(w.set_window_long(a, platform::WindowLong::kExStyle, ex | ws_ex::kNoActivate), ex)
      << "SetWindowLong answers the previous value";
  EXPECT_TRUE(w.get_window_long(a, platform::WindowLong::kExStyle) & ws_ex::kNoActivate);

  EXPECT_TRUE(w.is_window_visible(c));
  EXPECT_TRUE(w.show_window(a, platform::ShowCmd::kHide)) << "ShowWindow answers whether it was visible";
  EXPECT_FALSE(w.is_window_visible(a));
  // Hiding the parent leaves the child's own visible bit alone. That is why showing only the
  // parent, two lines on, makes the child visible again.
  EXPECT_FALSE(w.is_window_visible(c)) << "a child of a hidden window is not visible";
  // False is no failure here: it says that the window was hidden before the call.
  EXPECT_FALSE(w.show_window(a, platform::ShowCmd::kShowNa));
  EXPECT_TRUE(w.is_window_visible(c));

  EXPECT_TRUE(w.destroy_window(a));
  EXPECT_FALSE(w.is_window(a));
  EXPECT_FALSE(w.is_window(c)) << "destroying a window destroys its children";
  EXPECT_EQ(w.get_window_rect(a), std::nullopt);
}

TEST_F(Contract, LayeredAlphaNeedsTheLayeredStyleAndTransparentWindowsLetThePointThrough) {
  CONTRACT_SKIP_IF_GAP("display");
  auto& w = t_->windows();
  // Both windows cover the same area, so the order alone decides which one the middle point
  // 300,300 hits, and the later window lies on top.
  const Rect r{200, 200, 400, 400};
  const Hwnd below = window("below", r);
  const Hwnd above = window("above", r);
  ASSERT_TRUE(below && above);
  const platform::Point mid{300, 300};
  EXPECT_EQ(w.window_from_point(mid), above);

  // The alpha is tried before the style is set to pin the order callers must keep: first kLayered,
  // then the alpha.
  EXPECT_FALSE(w.set_layered_alpha(above, 128)) << "SetLayeredWindowAttributes fails without WS_EX_LAYERED";
  EXPECT_EQ(w.get_layered_alpha(above), std::nullopt);
  const auto ex = w.get_window_long(above, platform::WindowLong::kExStyle);
  w.set_window_long(above, platform::WindowLong::kExStyle, ex | ws_ex::kLayered);
  ASSERT_TRUE(w.set_layered_alpha(above, 128));
  EXPECT_EQ(w.get_layered_alpha(above), std::uint8_t{128});
  EXPECT_EQ(w.window_from_point(mid), above) << "a layered window is still hit";

  // Each write starts from `ex`, read before any change, so every step states the full set of bits
  // and kTransparent goes away again in the next write.
  w.set_window_long(above, platform::WindowLong::kExStyle, ex | ws_ex::kLayered | ws_ex::kTransparent);
  EXPECT_EQ(w.window_from_point(mid), below) << "layered and transparent: clicks go through";
  w.set_window_long(above, platform::WindowLong::kExStyle, ex | ws_ex::kLayered);
  EXPECT_EQ(w.window_from_point(mid), above);
  w.show_window(above, platform::ShowCmd::kHide);
  EXPECT_EQ(w.window_from_point(mid), below) << "a hidden window is never hit";
}

TEST_F(Contract, AWindowTheUserClickedMayHandTheForegroundToAnotherOfOurs) {
  CONTRACT_SKIP_IF_GAP("display");
  auto& w = t_->windows();
  const Hwnd a = window("a", {0, 0, 200, 200}, ws::kPopup | ws::kCaption);
  const Hwnd b = window("b", {300, 0, 500, 200}, ws::kPopup | ws::kCaption);
  ASSERT_TRUE(a && b);
  // Windows lets a process choose the foreground window only under certain conditions, and having
  // received the last input is one of them. The click gives this process that right, so it must
  // come before set_foreground_window.
  t_->click(a);
  EXPECT_EQ(w.get_foreground_window(), a);
  ASSERT_TRUE(w.set_foreground_window(b));
  EXPECT_EQ(w.get_foreground_window(), b);
  EXPECT_FALSE(w.set_foreground_window(0xdead0000)) << "not a window";
  // Taken after the foreground changes, so those do not count towards the growth checked below.
  // Only growth is asked for, as one destroy may count as several changes.
  const auto before = w.desktop_generation();
  w.destroy_window(b);
  EXPECT_NE(w.get_foreground_window(), b);
  EXPECT_GT(w.desktop_generation(), before) << "destroying a window counts as a change";
}

TEST_F(Contract, MonitorsHaveOnePrimaryAtTheOriginAndPointsFindTheNearest) {
  auto& m = t_->monitors();
  const auto list = m.enum_display_monitors();
  ASSERT_FALSE(list.empty());
  const platform::DisplayMonitor* primary = nullptr;
  for (const auto& d : list) {
    EXPECT_NE(d.handle, 0u);
    EXPECT_FALSE(d.rect.empty());
    EXPECT_GE(d.scale, 1.0);
    EXPECT_TRUE(d.work.left >= d.rect.left && d.work.top >= d.rect.top && d.work.right <= d.rect.right &&
                d.work.bottom <= d.rect.bottom)
        << d.device_name;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with this prefix.
    EXPECT_EQ(d.device_name.rfind("\\\\.\\DISPLAY", 0), 0u) << d.device_name;
    if (d.primary) {
      // The pointer is still null at the first primary monitor, so a second one fails here. It
      // points into `list`, which must outlive it and stay unchanged.
      EXPECT_EQ(primary, nullptr) << "one primary monitor";
      primary = &d;
    }
  }
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->rect.left, 0);
  EXPECT_EQ(primary->rect.top, 0);
  EXPECT_EQ(m.monitor_from_point({primary->rect.left + 5, primary->rect.top + 5}), primary->handle);

  const auto far = m.monitor_from_point({-100000, -100000});
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.handle == far; }))
      << "MONITOR_DEFAULTTONEAREST gives a monitor for any point";
  // The window is 50 by 50 and lies wholly inside the primary monitor, so no other monitor can
  // share it and the answer is not a matter of overlap.
  const Hwnd h = window("on primary", {primary->rect.left + 10, primary->rect.top + 10, primary->rect.left + 60,
                                       primary->rect.top + 60});
  EXPECT_EQ(m.monitor_from_window(h), primary->handle);
}

TEST_F(Contract, SendInputMovesTheCursorAndHoldsKeysDownUntilReleased) {
  CONTRACT_SKIP_IF_GAP("send_input");
  auto& in = t_->input();
  using K = platform::InputEvent::Kind;
  EXPECT_EQ(in.send_input({{K::kMouseMove, 0, {123, 77}}}), 1);
  // Injected input takes effect some time after send_input returns, so cursor and key states are
  // polled; the return value only counts the events accepted.
  EXPECT_TRUE(eventually([&] { return in.get_cursor_pos() == platform::Point{123, 77}; }))
      << in.get_cursor_pos().x << "," << in.get_cursor_pos().y;

  EXPECT_FALSE(in.is_key_down(platform::vk::kShift));
  EXPECT_EQ(in.send_input({{K::kKeyDown, platform::vk::kShift}}), 1);
  EXPECT_TRUE(eventually([&] { return in.is_key_down(platform::vk::kShift); }));
  // The key state belongs to the whole session, not to this test. Without the release, Shift would
  // stay down for whatever runs next.
  EXPECT_EQ(in.send_input({{K::kKeyUp, platform::vk::kShift}}), 1);
  EXPECT_TRUE(eventually([&] { return !in.is_key_down(platform::vk::kShift); }));
  EXPECT_EQ(in.send_input({}), 0);
}

TEST_F(Contract, AHotKeyIsOursUntilUnregisteredAndADuplicateChordIsRefused) {
  auto& hk = t_->hot_keys();
  using HK = platform::HotKeys;
  const int q = 'Q';
  ASSERT_TRUE(hk.register_hot_key(1, HK::kModControl | HK::kModAlt | HK::kModNoRepeat, q));
  // This request leaves out kModNoRepeat and is still refused: the modifiers and the key make the
  // chord, and the repeat flag does not tell two chords apart.
  EXPECT_FALSE(hk.register_hot_key(2, HK::kModControl | HK::kModAlt, q)) << "the chord is taken";
  EXPECT_TRUE(hk.register_hot_key(3, HK::kModControl | HK::kModShift, q)) << "another chord is free";

  std::stop_source stopped;
  // The stop is requested before the wait begins, so the wait has to look at the token itself and
  // not only react to a later request.
  stopped.request_stop();
  EXPECT_EQ(hk.wait_hot_key(stopped.get_token()), std::nullopt) << "a stopped wait answers nothing";

  if (!t_->gap("hot_key_fires")) {
    t_->press_chord(HK::kModControl | HK::kModShift, q);
    // Nobody requests a stop here, so only the hot key can end the wait. That is why the gap is
    // asked first. The answer is the id, 3, which holds Control and Shift with Q.
    std::stop_source never;
    EXPECT_EQ(hk.wait_hot_key(never.get_token()), 3);
  }

  EXPECT_TRUE(hk.unregister_hot_key(1));
  EXPECT_FALSE(hk.unregister_hot_key(1)) << "already gone";
  EXPECT_TRUE(hk.register_hot_key(2, HK::kModControl | HK::kModAlt, q)) << "the chord is free again";
  EXPECT_TRUE(hk.unregister_hot_key(2));
  EXPECT_TRUE(hk.unregister_hot_key(3));
}

TEST_F(Contract, AWaitForAHotKeyEndsWhenStopped) {
  auto& hk = t_->hot_keys();
  std::stop_source stop;
  // The start value is neither empty nor the id 9, so an empty result at the end can only come
  // from the wait. A failed ASSERT in the thread leaves just the lambda, and the 42 left behind
  // then fails the last check too.
  std::optional<int> got = 42;
  std::jthread waiter([&] {
    // Registration and wait share the thread, as a message queue has one owner.
    ASSERT_TRUE(hk.register_hot_key(9, platform::HotKeys::kModWin | platform::HotKeys::kModShift, 'K'));
    got = hk.wait_hot_key(stop.get_token());
    hk.unregister_hot_key(9);
  });
  // The request may come before the thread has registered, before it waits or during the wait, and
  // the wait must end in each case. The join has to come before `got` is read, since the thread
  // writes it.
  stop.request_stop();
  waiter.join();
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace contract
