/*
 * Drives a simulated Windows desktop through the platform interfaces for windows, monitors, input
 * and hot keys, and through the simulator's own side: control operations, snapshots, notifications
 * and the journal. A test starts from the fixture's prepared desktop, finds windows by class,
 * changes them and reads the result back. Steps within a test share that one desktop, so later
 * expectations rest on the state that earlier statements left, and reordering them changes the
 * numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/sim/control.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using sim_test::hwnd_of;
using sim_test::own_window;
using sim_test::SimTest;

// These flags make set_window_pos disregard the zero position and size passed with them, so a call
// changes only the stacking order. Without activation, nothing else has a reason to raise the
// window.
constexpr std::uint32_t kKeepPlace = swp::kNoMove | swp::kNoSize | swp::kNoActivate;

// Counts from the front, since enum_windows lists the top window first: 0 is the frontmost. A
// handle that is not in the list gives the list's size, not an error, so compare with an exact
// index.
std::ptrdiff_t z_index(Windows& w, Hwnd h) {
  const auto top = w.enum_windows();
  return std::find(top.begin(), top.end(), h) - top.begin();
}

TEST_F(SimTest, ZOrderKeepsTheTopmostBandAboveAndProgmanAtTheBottom) {
  auto& w = win();
  const Hwnd notepad = w.find_window("notepad", std::nullopt);  // classes match without case
  const Hwnd explorer = w.find_window("CabinetWClass", "Documentos");
  const Hwnd edge = w.find_window("Chrome_WidgetWin_1", std::nullopt);
  const Hwnd progman = w.find_window("Progman", std::nullopt);
  ASSERT_TRUE(notepad && explorer && edge && progman);
  // The class does match here, as the first lookup shows, so the zero handle comes from the title
  // alone.
  EXPECT_EQ(w.find_window("Notepad", "sin título: bloc de notas"), 0u) << "titles match exactly";

  std::vector<std::string> classes;
  for (Hwnd h : w.enum_windows()) classes.push_back(w.get_class_name(h));
  // The starting stack, front to back: two topmost taskbars, the normal windows, then the desktop.
  // Minimised and cloaked windows are listed too. The indexes used further down are counted from
  // this order.
  EXPECT_EQ(classes, (std::vector<std::string>{"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Notepad", "CabinetWClass",
                                               "Chrome_WidgetWin_1", "MSPaintApp", "ApplicationFrameWindow", "Progman"}));

  const Hwnd overlay = own_window(w, "overlay", {0, 0, 100, 100}, ws::kPopup | ws::kVisible, ws_ex::kTopmost);
  // A new topmost window opens in front of the taskbars, which are topmost as well.
  EXPECT_EQ(z_index(w, overlay), 0);
  // The special insert value does two things at once: it moves the window to the front of the
  // topmost band and sets the topmost style bit.
  ASSERT_TRUE(w.set_window_pos(explorer, hwnd_insert::kTopmost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(z_index(w, explorer), 0);
  EXPECT_TRUE(w.get_window_long(explorer, WindowLong::kExStyle) & ws_ex::kTopmost);
  // Leaving the band does not bring back the old place. The overlay and the two taskbars hold 0 to
  // 2, so the window lands at 3, now ahead of Notepad.
  ASSERT_TRUE(w.set_window_pos(explorer, hwnd_insert::kNoTopmost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(z_index(w, explorer), 3) << "first below the three topmost windows";
  EXPECT_FALSE(w.get_window_long(explorer, WindowLong::kExStyle) & ws_ex::kTopmost);

  // The second argument is the window that ends up directly in front. Notepad goes from 4 to 5,
  // just behind Edge, which moves up to 4.
  ASSERT_TRUE(w.set_window_pos(notepad, edge, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(z_index(w, notepad), z_index(w, edge) + 1);
  // The overlay is at 0, so taking the request literally would give index 1, between topmost
  // windows. The normal window goes to the first place under the band instead.
  ASSERT_TRUE(w.set_window_pos(notepad, overlay, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(z_index(w, notepad), 3) << "a normal window placed after a topmost one stays out of the band";

  ASSERT_TRUE(w.set_window_pos(overlay, hwnd_insert::kBottom, 0, 0, 0, 0, kKeepPlace));
  const auto top = w.enum_windows();
  EXPECT_EQ(top.back(), progman);
  EXPECT_EQ(top[top.size() - 2], overlay) << "HWND_BOTTOM stops above the desktop and drops topmost";
  EXPECT_FALSE(w.get_window_long(overlay, WindowLong::kExStyle) & ws_ex::kTopmost);

  // An unknown handle to insert after fails the whole call, and the order must stay exactly as it
  // was.
  EXPECT_FALSE(w.set_window_pos(notepad, 0xDEAD, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(w.enum_windows(), top);
  // The search goes on behind the given window. With the overlay out of the band Notepad is at 2,
  // so the next top-level window is the one at 3.
  EXPECT_EQ(w.find_window_ex(0, notepad, std::nullopt, std::nullopt), top[3]);
}

TEST_F(SimTest, ShowWindowMaximisesIntoTheWorkAreaAndRestores) {
  auto& w = win();
  const Hwnd edge = w.find_window("Chrome_WidgetWin_1", std::nullopt);
  // Lies wholly on the second monitor, which starts at x 1920, so maximising has to pick that
  // monitor's work area and not the primary one's.
  const Rect normal{2020, 60, 3620, 960};
  const Rect work2{1920, 0, 3840, 1032};
  // The visible frame is the window rectangle less 7 pixels on three sides: 2020 + 7 = 2027, 3620
  // - 7 = 3613 and 960 - 7 = 953. The top edge is the same in both.
  EXPECT_EQ(*w.get_frame_bounds(edge), (Rect{2027, 60, 3613, 953})) << "invisible borders left, right and bottom";

  EXPECT_TRUE(w.show_window(edge, ShowCmd::kMaximize));
  EXPECT_TRUE(w.is_zoomed(edge));
  EXPECT_EQ(*w.get_frame_bounds(edge), work2) << "the visible frame fills the work area of its monitor";
  EXPECT_TRUE(w.get_window_long(edge, WindowLong::kStyle) & ws::kMaximize);

  // Minimising hides the maximised state from is_zoomed but must remember it, because the next
  // restore depends on it.
  w.show_window(edge, ShowCmd::kMinimize);
  EXPECT_TRUE(w.is_iconic(edge));
  EXPECT_FALSE(w.is_zoomed(edge));
  // Windows parks minimised windows at -32000, far off every monitor.
  EXPECT_EQ(w.get_window_rect(edge)->left, -32000);
  w.show_window(edge, ShowCmd::kRestore);
  EXPECT_TRUE(w.is_zoomed(edge)) << "a window minimised from maximised restores to maximised";
  // The second restore is the one that leaves the maximised state. The normal rectangle must have
  // survived both the maximising and the minimising.
  w.show_window(edge, ShowCmd::kRestore);
  EXPECT_FALSE(w.is_zoomed(edge));
  EXPECT_EQ(*w.get_window_rect(edge), normal);

  // The result is the visibility before the call, not success: hiding a visible window gives true.
  EXPECT_TRUE(w.show_window(edge, ShowCmd::kHide));
  EXPECT_FALSE(w.is_window_visible(edge));
  EXPECT_FALSE(w.show_window(edge, ShowCmd::kShowNa)) << "returns the previous visibility";
  EXPECT_TRUE(w.is_window_visible(edge));

  const Hwnd host = own_window(w, "host", {100, 100, 500, 500});
  const Hwnd child = own_window(w, "child", {10, 10, 50, 50}, ws::kChild | ws::kVisible, 0, host);
  // A child's position is given relative to its parent and reported in screen coordinates: 100 +
  // 10 = 110 and 100 + 50 = 150.
  EXPECT_EQ(*w.get_window_rect(child), (Rect{110, 110, 150, 150}));
  EXPECT_EQ(*w.get_frame_bounds(host), (Rect{100, 100, 500, 500})) << "no invisible borders without WS_THICKFRAME";
  // The zero size and the zero insert-after handle are covered by flags, so only the position
  // changes. The host moves by 100 both ways, and the child's edges go from 110 and 150 to 210 and
  // 250.
  ASSERT_TRUE(w.set_window_pos(host, 0, 200, 200, 0, 0, swp::kNoSize | swp::kNoZOrder | swp::kNoActivate));
  EXPECT_EQ(*w.get_window_rect(child), (Rect{210, 210, 250, 250})) << "children move with their parent";
  w.show_window(host, ShowCmd::kHide);
  // A child counts as visible only while its parent is visible too. Its own style bit is left
  // alone, so the bit by itself does not tell whether the window can be seen.
  EXPECT_FALSE(w.is_window_visible(child));
  EXPECT_TRUE(w.get_window_long(child, WindowLong::kStyle) & ws::kVisible);
}

TEST_F(SimTest, WindowFromPointSkipsClickThroughMinimisedAndCloakedWindows) {
  auto& w = win();
  const Point p{500, 400};
  const Hwnd notepad = w.find_window("Notepad", std::nullopt);
  EXPECT_EQ(w.window_from_point(p), notepad);

  // Covers the point and is topmost, so if Notepad still answers, only the click-through styles
  // can be the reason.
  const Hwnd overlay = own_window(w, "island", {400, 300, 700, 500}, ws::kPopup | ws::kVisible,
                                  ws_ex::kTopmost | ws_ex::kLayered | ws_ex::kTransparent);
  EXPECT_EQ(w.window_from_point(p), notepad) << "layered + transparent lets clicks through";
  // The value replaces the whole extended style instead of adding to it, so this drops the layered
  // bit and leaves the transparent one.
  w.set_window_long(overlay, WindowLong::kExStyle, ws_ex::kTransparent);
  EXPECT_EQ(w.window_from_point(p), overlay) << "transparent alone does not";
  // Relative to the overlay at 400, 300 the button spans 450 to 550 across and 350 to 450 down,
  // which holds the point 500, 400.
  const Hwnd button = own_window(w, "button", {50, 50, 150, 150}, ws::kChild | ws::kVisible, 0, overlay);
  EXPECT_EQ(w.window_from_point(p), button) << "the deepest child";
  EXPECT_EQ(w.get_ancestor(button, Ancestor::kRoot), overlay);

  ASSERT_TRUE(w.destroy_window(overlay));
  // Destroying a window takes its children with it, so a kept child handle goes stale.
  EXPECT_FALSE(w.is_window(button));
  // Edge need not be moved away: it begins at x 2020, on the other monitor.
  sim_->minimize(notepad);
  sim_->minimize(w.find_window("CabinetWClass", std::nullopt));
  // Paint (minimised) and Settings (cloaked) are there too, but the point reaches the desktop.
  EXPECT_EQ(w.get_class_name(w.get_ancestor(w.window_from_point(p), Ancestor::kRoot)), "Progman");
}

TEST_F(SimTest, ParentsAncestorsAndInvalidHandles) {
  auto& w = win();
  const Hwnd a = own_window(w, "a", {0, 0, 300, 300});
  const Hwnd b = own_window(w, "b", {0, 0, 10, 10}, ws::kChild | ws::kVisible, 0, a);
  EXPECT_EQ(w.get_ancestor(a, Ancestor::kParent), w.get_desktop_window());
  EXPECT_EQ(w.get_parent(b), a);
  // Failure is reported as 0. Accepting this would make a loop of parents, and a walk up to the
  // root would never end.
  EXPECT_EQ(w.set_parent(a, b), 0u) << "a window cannot become its child's child";
  EXPECT_EQ(w.set_parent(b, 0xBAD), 0u);
  EXPECT_EQ(w.set_parent(0xBAD, a), 0u);
  // A parent of 0 means the desktop, which is why the next call reports the desktop window as the
  // previous parent.
  EXPECT_EQ(w.set_parent(b, 0), a) << "returns the previous parent";
  EXPECT_EQ(w.set_parent(b, a), w.get_desktop_window());
  // The refusal must leave Notepad in place, as the lines below look it up again.
  EXPECT_FALSE(w.destroy_window(w.find_window("Notepad", std::nullopt))) << "other processes' windows are not ours";
  EXPECT_EQ(w.get_window_process_id(w.find_window("Notepad", std::nullopt)), 5312u);
  EXPECT_EQ(w.get_window_app_id(w.find_window("Notepad", std::nullopt)), "Microsoft.WindowsNotepad_8wekyb3d8bbwe!App");
  EXPECT_EQ(w.get_window_process_id(a), static_cast<Pid>(::getpid()));
  // The process id fills the upper 32 bits: for pid 1234 the handles start from 1234 * 2^32. From
  // pid 2^21 on a handle passes 2^53, beyond which a double no longer holds every whole number.
  EXPECT_EQ(a >> 32, static_cast<Hwnd>(::getpid())) << "our handles carry our pid";
  // An unknown handle gives an empty optional, so dereferencing the result directly, as other
  // checks here do, needs a handle known to exist.
  EXPECT_FALSE(w.get_window_rect(0xBAD).has_value());
  EXPECT_FALSE(w.set_layered_alpha(a, 10)) << "only layered windows take an alpha";
}

TEST_F(SimTest, MonitorsWorkAreasAndTaskbars) {
  auto& m = sim_->monitors();
  auto& w = win();
  auto mons = m.enum_display_monitors();
  ASSERT_EQ(mons.size(), 2u);
  EXPECT_TRUE(mons[0].primary);
  EXPECT_EQ(mons[0].device_name, "\\\\.\\DISPLAY1");
  // The monitor is 1080 high and its taskbar takes 48, which leaves 1032. The taskbar rectangles
  // checked below are exactly the strips left out.
  EXPECT_EQ(mons[0].work, (Rect{0, 0, 1920, 1032}));
  EXPECT_EQ(mons[1].work, (Rect{1920, 0, 3840, 1032}));
  EXPECT_EQ(*w.get_window_rect(w.find_window("Shell_TrayWnd", std::nullopt)), (Rect{0, 1032, 1920, 1080}));
  EXPECT_EQ(*w.get_window_rect(w.find_window("Shell_SecondaryTrayWnd", std::nullopt)), (Rect{1920, 1032, 3840, 1080}));
  // The point is on no monitor, so the closest one is chosen instead of giving back nothing.
  EXPECT_EQ(m.monitor_from_point({-500, 300}), mons[0].handle) << "nearest";
  EXPECT_EQ(m.monitor_from_point({5000, 5000}), mons[1].handle);
  EXPECT_EQ(m.monitor_from_window(w.find_window("Chrome_WidgetWin_1", std::nullopt)), mons[1].handle);

  // The list replaces the whole layout, so the second monitor disappears. The earlier list is a
  // local copy and still holds the old handles for comparison.
  ASSERT_TRUE(sim_->set_monitors({{"\\\\.\\DISPLAY1", {0, 0, 2560, 1440}, 1.5, true}}).ok());
  auto after = m.enum_display_monitors();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].handle, mons[0].handle) << "a monitor keeps its handle";
  // The taskbar grows with the scale: 48 * 1.5 = 72, and 1440 - 72 = 1368.
  EXPECT_EQ(after[0].work, (Rect{0, 0, 2560, 1368})) << "the taskbar is 48 px at 96 dpi";
  EXPECT_EQ(*w.get_window_rect(w.get_shell_window()), (Rect{0, 0, 2560, 1440}));
  // The two rectangles overlap between x 50 and 100, so the layout is refused. The last check
  // still sees the 2560 by 1440 monitor, so a refused layout changes nothing.
  EXPECT_FALSE(sim_->set_monitors({{"a", {0, 0, 100, 100}, 1.0, true}, {"b", {50, 0, 150, 100}, 1.0, false}}).ok());

  (void)sim_->shell_items().app_bar_message(platform::abm::kSetState, 0, platform::abs::kAutohide);
  // An auto-hiding taskbar reserves no space, so the work area grows to the full monitor.
  EXPECT_EQ(m.enum_display_monitors()[0].work, (Rect{0, 0, 2560, 1440}));
}

TEST_F(SimTest, ChangesAreNotifiedWithTheLockReleased) {
  int calls = 0;
  base::Json seen;
  const auto id = sim_->subscribe([&] {
    ++calls;
    seen = sim_->snapshot();  // would deadlock if called under the model lock
  });
  const auto v0 = sim_->version();
  sim_->set_cursor({10, 20}, true);
  // The count is a plain int read straight after the call, so this relies on the callback having
  // finished before set_cursor returns.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen["cursor"], (base::Json{{"x", 10}, {"y", 20}, {"left", true}}));
  EXPECT_GT(sim_->version(), v0);
  // The callback holds references to locals of this test, so it has to be removed before they go
  // out of scope. A further change must then leave the count alone.
  sim_->unsubscribe(id);
  sim_->set_cursor({1, 1});
  EXPECT_EQ(calls, 1);
}

TEST_F(SimTest, SnapshotDescribesTheDesktopInPaintOrder) {
  auto& w = win();
  const Hwnd mine = own_window(w, "Quillbeam", {10, 10, 110, 60}, ws::kPopup | ws::kVisible, ws_ex::kLayered);
  w.set_layered_alpha(mine, 200);
  const auto snap = sim_->snapshot();
  const auto& ws = snap["windows"];
  // The top-level windows and ours make nine, so more than ten means that child windows are in the
  // snapshot as well.
  ASSERT_GT(ws.size(), 10u);
  // The order is back to front, the reverse of enum_windows.
  EXPECT_EQ(ws[0]["role"], "progman");
  EXPECT_EQ(ws[ws.size() - 1]["role"], "taskbar") << "topmost windows are painted last";
  // The handle has no fixed value, so it is compared with itself. Every other member must match,
  // and an extra one would fail the comparison.
  EXPECT_EQ(snap["monitors"][1], (base::Json{{"index", 1}, {"handle", snap["monitors"][1]["handle"]}, {"name", "\\\\.\\DISPLAY2"},
                                             {"rect", {{"left", 1920}, {"top", 0}, {"right", 3840}, {"bottom", 1080}}},
                                             {"work", {{"left", 1920}, {"top", 0}, {"right", 3840}, {"bottom", 1032}}},
                                             {"scale", 1.0}, {"primary", false}}));
  EXPECT_EQ(hwnd_of(snap["foreground"]), w.find_window("Notepad", std::nullopt));
  std::map<std::string, base::Json> by_class;
  // A later entry overwrites an earlier one of the same class, so the window painted last is the
  // one kept.
  for (const auto& e : ws) by_class[e["class"].get<std::string>()] = e;
  EXPECT_EQ(by_class["MSPaintApp"]["minimized"], true);
  EXPECT_EQ(by_class["ApplicationFrameWindow"]["cloaked"], true);
  EXPECT_EQ(by_class["Chrome_WidgetWin_1"]["exe"], "msedge.exe");
  EXPECT_EQ(by_class["Chrome_WidgetWin_1"]["alpha"], nullptr);
  EXPECT_EQ(by_class["SysListView32"]["role"], "folderview");
  EXPECT_EQ(by_class["QuillbeamWindow"]["role"], "own");
  EXPECT_EQ(by_class["QuillbeamWindow"]["alpha"], 200);
  EXPECT_TRUE(by_class["QuillbeamWindow"]["hwnd"].is_string()) << "handles pass 2^53";
  // Shortcuts also say what their picture is drawn from.
  base::Json files = snap["desktopFiles"];
  // The picture is checked for presence and then removed, so that the rest can be compared as one
  // list. This works on a copy and leaves the snapshot as it was.
  for (auto& f : files) {
    const std::string name = f["name"];
    EXPECT_EQ(f.contains("picture"), name.ends_with(".lnk")) << name;
    f.erase("picture");
  }
  // A shortcut of the same name in the user's and in the public desktop folder gives two entries,
  // told apart only by the public flag.
  EXPECT_EQ(files, (base::Json{{{"name", "Google Chrome.lnk"}, {"public", false}},
                                {{"name", "Léeme.txt"}, {"public", true}},
                                {{"name", "Microsoft Edge.lnk"}, {"public", false}},
                                {{"name", "Microsoft Edge.lnk"}, {"public", true}},
                                {{"name", "Notas.txt"}, {"public", false}}}));
}

TEST_F(SimTest, InputAndHotKeys) {
  auto& in = sim_->input();
  // The result is the number of events taken. No release follows the press, so the button still
  // reads as down afterwards.
  EXPECT_EQ(in.send_input({{InputEvent::Kind::kMouseMove, 0, {300, 400}}, {InputEvent::Kind::kLeftDown}}), 2);
  EXPECT_EQ(in.get_cursor_pos(), (Point{300, 400}));
  EXPECT_TRUE(in.is_key_down(vk::kLButton));
  EXPECT_TRUE(sim_test::journal_has(*sim_, "send_input"));

  auto& hk = sim_->hot_keys();
  // The no-repeat flag is not part of the combination: plain Alt+Space collides with this
  // registration, and a press with Alt alone finds it.
  ASSERT_TRUE(hk.register_hot_key(1, HotKeys::kModAlt | HotKeys::kModNoRepeat, vk::kSpace));
  EXPECT_FALSE(hk.register_hot_key(2, HotKeys::kModAlt, vk::kSpace)) << "the combination is taken";
  std::optional<int> got;
  // Waiting blocks, so it needs a thread of its own. The press may come before that thread has
  // begun to wait, and must not be lost then.
  std::thread waiter([&] { got = hk.wait_hot_key(std::stop_token{}); });
  auto pressed = sim::apply_control(*sim_, "press_hot_key", {{"modifiers", HotKeys::kModAlt}, {"vk", vk::kSpace}});
  // Joined before any assertion can leave the test, since destroying a running thread ends the
  // process. It also makes reading the thread's result sound.
  waiter.join();
  ASSERT_TRUE(pressed.ok()) << pressed.error();
  EXPECT_EQ((*pressed)["id"], 1);
  EXPECT_EQ(got, 1);
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(hk.wait_hot_key(stopped.get_token()).has_value()) << "a stop ends the wait";
  ASSERT_TRUE(hk.unregister_hot_key(1));
  // With nothing registered the press still succeeds as an operation, but its id is null.
  EXPECT_EQ((*sim::apply_control(*sim_, "press_hot_key", {{"modifiers", 1}, {"vk", vk::kSpace}}))["id"], nullptr);
}

TEST_F(SimTest, ControlApiDrivesWindowsAndReportsErrors) {
  auto bad = sim::apply_control(*sim_, "bogus", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("unknown control operation"), std::string::npos);
  // Two kinds of bad handle: one that reads as a number but names no window, and one that is no
  // number at all.
  EXPECT_FALSE(sim::apply_control(*sim_, "activate", {{"hwnd", "12"}}).ok());
  EXPECT_FALSE(sim::apply_control(*sim_, "activate", {{"hwnd", "x12"}}).ok());
  EXPECT_FALSE(sim::apply_control(*sim_, "add_window", {{"class", "X"}}).ok());

  // Remembers the last sequence number, so that the query at the end returns only what this test
  // did after it.
  const auto mark = (*sim::apply_control(*sim_, "journal", {}))["last"].get<std::uint64_t>();
  auto added = sim::apply_control(*sim_, "add_window", {{"class", "SpotifyMainWindow"}, {"title", "Música"}, {"exe", "spotify.exe"},
                                                        {"rect", {{"x", 100}, {"y", 100}, {"width", 800}, {"height", 600}}}});
  ASSERT_TRUE(added.ok()) << added.error();
  const Hwnd h = hwnd_of((*added)["hwnd"]);
  auto& w = win();
  // The two taskbars take 0 and 1, so 2 is the front of the normal windows.
  EXPECT_EQ(w.enum_windows()[2], h) << "a new window opens on top of the normal band";
  ASSERT_TRUE(sim::apply_control(*sim_, "move", {{"hwnd", (*added)["hwnd"]}, {"x", 5}, {"y", 6}, {"width", 70}, {"height", 80}}).ok());
  // The operation takes a size, while the rectangle holds edges: 5 + 70 = 75 and 6 + 80 = 86.
  EXPECT_EQ(*w.get_window_rect(h), (Rect{5, 6, 75, 86}));
  ASSERT_TRUE(sim::apply_control(*sim_, "maximize", {{"hwnd", std::to_string(h)}}).ok());
  EXPECT_EQ(w.get_foreground_window(), h);
  ASSERT_TRUE(sim::apply_control(*sim_, "close", {{"hwnd", h}}).ok()) << "integers are accepted too";
  EXPECT_FALSE(w.is_window(h));

  std::vector<std::uint32_t> messages;
  sim_->set_message_handler([&](Hwnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) { messages.push_back(msg); });
  const Hwnd mine = own_window(w, "Quillbeam", {0, 0, 10, 10});
  // Another application's window is gone after a close, but ours only gets the message. Comparing
  // the whole list also shows that nothing else reached the handler.
  ASSERT_TRUE(sim::apply_control(*sim_, "close", {{"hwnd", sim::hwnd_json(mine)}}).ok());
  EXPECT_EQ(messages, std::vector<std::uint32_t>{wm::kClose});
  EXPECT_TRUE(w.is_window(mine)) << "our window decides for itself";
  EXPECT_FALSE(sim::apply_control(*sim_, "close", {{"hwnd", sim::hwnd_json(w.get_shell_window())}}).ok());

  auto journal = sim::apply_control(*sim_, "journal", {{"since", mark}});
  ASSERT_TRUE(journal.ok());
  ASSERT_FALSE((*journal)["records"].empty());
  EXPECT_GT((*journal)["records"][0]["seq"].get<std::uint64_t>(), mark);
  EXPECT_EQ((*journal)["records"].back()["op"], "user_close");
}

}  // namespace

// Every change the sim makes that a walk of the windows could see moves the desktop's count on;
// reading does not.
TEST_F(SimTest, EveryDesktopChangeMovesTheDesktopGenerationOn) {
  auto& w = win();
  auto& s = *sim_;
  const Hwnd notepad = w.find_window("Notepad", std::nullopt);
  const Hwnd edge = w.find_window("Chrome_WidgetWin_1", std::nullopt);
  const Hwnd own = own_window(w, "overlay", {0, 0, 100, 100});
  const Hwnd sub = own_window(w, "sub", {0, 0, 10, 10});
  const Hwnd tray = w.find_window("Shell_TrayWnd", std::nullopt);
  ASSERT_TRUE(notepad && edge && own && tray);
  // Set by the entry that opens a window and used by the one that closes it, so those two must
  // stay in this order.
  Hwnd added = 0;
  // Lets the entry that brings a window to the front succeed, as it asserts on the result.
  s.set_foreground_rule(sim::ForegroundRule::kAllow);
  // The entries run in order on one desktop, and each must find something to change: hide comes
  // before show, and destroying the window comes last because earlier entries use it.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"create", [&] { own_window(w, "another", {10, 10, 50, 50}); }},
      {"move", [&] { w.set_window_pos(own, 0, 5, 5, 90, 90, swp::kNoActivate); }},
      {"hide", [&] { w.show_window(own, ShowCmd::kHide); }},
      {"show", [&] { w.show_window(own, ShowCmd::kShow); }},
      {"restyle", [&] { w.set_window_long(own, WindowLong::kExStyle, ws_ex::kTransparent | ws_ex::kLayered); }},
      {"fade", [&] { w.set_layered_alpha(own, 20); }},
      {"front", [&] { ASSERT_TRUE(w.set_foreground_window(w.get_foreground_window() == notepad ? edge : notepad)); }},
      {"reparent", [&] { w.set_parent(sub, notepad); }},
      {"the user moves a window", [&] { s.move_window(edge, {0, 0, 300, 300}); }},
      {"the user clicks a window", [&] { s.activate(edge); }},
      {"minimise", [&] { s.minimize(edge); }},
      {"maximise", [&] { s.maximize(edge); }},
      {"restore", [&] { s.restore(edge); }},
      {"full screen", [&] { s.set_fullscreen(edge, true); }},
      {"an application opens a window", [&] { auto made = s.add_window({{"class", "X"}, {"exe", "x.exe"}, {"rect", {{"x", 0}, {"y", 0}, {"width", 50}, {"height", 50}}}});
         // An assertion inside a lambda leaves only the lambda, so after a failure here the loop
         // carries on with the handle still 0.
         ASSERT_TRUE(made.ok()) << made.error();
         added = *made; }},
      {"an application closes a window", [&] { ASSERT_TRUE(s.remove_window(added).ok()); }},
      {"WM_CLOSE", [&] { w.send_message_timeout(notepad, wm::kClose, 0, 0, 0, 100); }},
      {"monitors", [&] { ASSERT_TRUE(s.set_monitors({{"\\\\.\\DISPLAY1", {0, 0, 1280, 720}, 1.0, true}}).ok()); }},
      {"desktop layout", [&] { s.set_layout(sim::Layout::kNewer); }},
      {"taskbar auto-hide", [&] { s.shell_items().app_bar_message(abm::kSetState, tray, abs::kAutohide); }},
      {"destroy", [&] { w.destroy_window(own); }},
  };
  for (const auto& [what, change] : changes) {
    // Read afresh for each entry, so that one change cannot hide the lack of another. Only
    // equality is tested, as the size of a step is not promised.
    const auto before = w.desktop_generation();
    (void)w.enum_windows();
    (void)w.get_window_rect(edge);
    (void)w.get_foreground_window();
    EXPECT_EQ(w.desktop_generation(), before) << "reading, before " << what;
    change();
    EXPECT_NE(w.desktop_generation(), before) << what;
  }
}
