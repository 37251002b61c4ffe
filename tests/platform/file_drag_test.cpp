/*
 * Drives the sim's drag_files control and checks which window hears of a file drag, and in which
 * phase. The fixture's handler copies incoming events into a list; a test sends a control call
 * through drag and then empties the list with take, so a comparison sees just what happened since
 * the last take. The drag itself lives in the sim between calls: the first call presses the button
 * and enters a window, later calls move it, and a drop or a cancel ends it.
 */
#include <gtest/gtest.h>

#include "platform/sim/control.h"
#include "platform/sim/sim_file_drag.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using sim::FileDragEvent;
using sim_test::hwnd_of;
using sim_test::own_window;
using sim_test::SimTest;
using Phase = FileDragEvent::Phase;

struct Seen {
  Phase phase;
  Hwnd hwnd;
  std::vector<std::string> paths;
  int x, y;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class FileDragTest : public SimTest {
 protected:
  void SetUp() override {
    sim_->file_drag().set_handler([this](const FileDragEvent& e) { seen_.push_back({e.phase, e.hwnd, e.paths, e.screen.x, e.screen.y}); });
  }
  base::Result<base::Json> drag(base::Json args) { return sim::apply_control(*sim_, "drag_files", args); }
  // std::exchange leaves an empty list behind, so events already checked cannot turn up in the
  // next comparison.
  std::vector<Seen> take() { return std::exchange(seen_, {}); }
  std::vector<Seen> seen_;
};

TEST_F(FileDragTest, FilesComeOverLeaveAndDropOnTheWindowUnderThePointer) {
  auto& w = win();
  // The rectangle is left, top, right, bottom: points (500, 400) and (510, 405) lie inside it and
  // (800, 400) lies to its right.
  const Hwnd dock = own_window(w, "dock", {400, 300, 700, 500}, ws::kPopup | ws::kVisible, ws_ex::kTopmost);
  const std::vector<std::string> files{"C:\\Users\\alex\\Desktop\\a.png"};
  const base::Json paths = files;

  ASSERT_TRUE(drag({{"paths", paths}, {"x", 500}, {"y", 400}}).ok());
  EXPECT_TRUE(sim_->input().is_key_down(vk::kLButton)) << "the files are carried with the button held";
  EXPECT_EQ(sim_->input().get_cursor_pos(), (Point{500, 400}));
  auto r = drag({{"paths", paths}, {"x", 510}, {"y", 405}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(hwnd_of((*r)["hwnd"]), dock);
  EXPECT_EQ(take(), (std::vector<Seen>{{Phase::kEnter, dock, files, 500, 400}, {Phase::kOver, dock, files, 510, 405}}));

  // Off the window onto the one beside it, dropped there: the dock is left, that window takes the drop.
  ASSERT_TRUE(drag({{"paths", paths}, {"x", 800}, {"y", 400}, {"drop", true}}).ok());
  auto seen = take();
  ASSERT_EQ(seen.size(), 3u);
  // The leave carries the new pointer position, not the last one inside the dock.
  EXPECT_EQ(seen[0], (Seen{Phase::kLeave, dock, files, 800, 400}));
  EXPECT_EQ(seen[1].phase, Phase::kEnter);
  EXPECT_EQ(seen[2], (Seen{Phase::kDrop, seen[1].hwnd, files, 800, 400}));
  EXPECT_EQ(w.get_ancestor(w.window_from_point({800, 400}), Ancestor::kRoot), seen[2].hwnd);
  EXPECT_FALSE(sim_->input().is_key_down(vk::kLButton)) << "let go";

  // A window that lets clicks through does not take files; cancelling leaves the one under them.
  w.set_window_long(dock, WindowLong::kExStyle, ws_ex::kTopmost | ws_ex::kLayered | ws_ex::kTransparent);
  ASSERT_TRUE(drag({{"paths", paths}, {"x", 500}, {"y", 400}}).ok());
  seen = take();
  ASSERT_EQ(seen.size(), 1u);
  // The dock still covers (500, 400), so a different handle shows that hit testing passed through
  // it.
  EXPECT_NE(seen[0].hwnd, dock);
  ASSERT_TRUE(drag({{"cancel", true}}).ok());
  seen = take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].phase, Phase::kLeave);
  EXPECT_FALSE(sim_->input().is_key_down(vk::kLButton));
  ASSERT_TRUE(drag({{"cancel", true}}).ok());
  EXPECT_TRUE(take().empty()) << "nothing to leave";
}

TEST_F(FileDragTest, BadArgumentsAreRefused) {
  // In turn: no paths, an empty list, a path that is a number, x given as text, and x left out.
  for (const auto& args : {base::Json{{"x", 1}, {"y", 1}}, base::Json{{"paths", base::Json::array()}, {"x", 1}, {"y", 1}},
                           base::Json{{"paths", {1}}, {"x", 1}, {"y", 1}}, base::Json{{"paths", {"a"}}, {"x", "1"}, {"y", 1}},
                           base::Json{{"paths", {"a"}}, {"y", 1}}})
    EXPECT_FALSE(drag(args).ok()) << args.dump();
  EXPECT_TRUE(take().empty());
  // A refused call must not have pressed the button on the way to its error.
  EXPECT_FALSE(sim_->input().is_key_down(vk::kLButton));
}

}  // namespace
