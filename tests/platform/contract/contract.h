// The contract suite's fixture: a fresh target per test, and the skip of a case the system
// under test is known not to show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/types.h"
#include "platform/windows.h"
#include "platform/contract/target.h"

namespace contract {

class Contract : public ::testing::Test {
 protected:
  std::unique_ptr<Target> t_ = make_target();

  // The windows a test made go with it, so that none is left over the next test's.
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (t_->windows().is_window(*it)) t_->windows().destroy_window(*it);
  }

  // A visible popup window of our own class.
  platform::Hwnd window(const std::string& title, platform::Rect r, std::uint32_t style = platform::ws::kPopup,
                        std::uint32_t ex_style = 0, platform::Hwnd parent = 0) {
    platform::CreateWindowParams p;
    p.class_name = "QuillbeamContract";
    p.title = title;
    p.style = style | platform::ws::kVisible;
    p.ex_style = ex_style;
    p.rect = r;
    p.parent = parent;
    const platform::Hwnd h = t_->windows().create_window(p);
    if (h) made_.push_back(h);
    return h;
  }

 private:
  std::vector<platform::Hwnd> made_;
};

// Whether `done` comes true within a few seconds: for a state the system settles on its own
// time, such as the key state after SendInput.
template <class F>
bool eventually(F&& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Index of `h` in `list`, -1 when it is not there.
inline int index_of(const std::vector<platform::Hwnd>& list, platform::Hwnd h) {
  const auto it = std::find(list.begin(), list.end(), h);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace contract

#define CONTRACT_SKIP_IF_GAP(what)                          \
  do {                                                      \
    if (auto gap_ = t_->gap(what)) GTEST_SKIP() << *gap_;   \
  } while (false)
