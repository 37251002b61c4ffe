// A busy desktop for the benchmarks: application windows scattered over both monitors of the
// default scenario, some minimised, cloaked or faded.
#pragma once

#include <string>

#include "base/json.h"

namespace bench {

inline base::Json busy_desktop_windows(int count) {
  base::Json windows = base::Json::array();
  for (int i = 0; i < count; ++i) {
    const int x = (i * 173) % 3400, y = (i * 89) % 900;
    base::Json w{{"class", "App" + std::to_string(i % 17)}, {"exe", "app" + std::to_string(i % 23) + ".exe"},
                 {"title", "Window " + std::to_string(i)},
                 {"rect", {{"x", x}, {"y", y}, {"width", 300 + (i * 37) % 500}, {"height", 200 + (i * 53) % 400}}}};
    if (i % 11 == 0) w["minimized"] = true;
    if (i % 13 == 0) w["cloaked"] = true;
    if (i % 7 == 0) w["alpha"] = 200;
    windows.push_back(w);
  }
  return windows;
}

}  // namespace bench
