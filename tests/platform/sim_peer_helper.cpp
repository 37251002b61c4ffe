// A second sim process for the peer tests: holds a named mutex and owns one minimised, hidden
// window with the given title, then waits to be killed.
//   sim_peer_helper <root> <mutex name> <window title>
#include <unistd.h>

#include <cstdio>

#include "platform/sim/sim_platform.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  auto sim = sim::SimPlatform::create({argv[1], std::nullopt});
  if (!sim) {
    std::fprintf(stderr, "%s\n", sim.error().c_str());
    return 1;
  }
  auto mutex = (*sim)->sync().create_mutex(argv[2]);
  platform::CreateWindowParams p;
  p.class_name = "QuillbeamMain";
  p.title = argv[3];
  p.style = platform::ws::kOverlappedWindow | platform::ws::kMinimize;
  p.rect = {100, 100, 900, 700};
  const platform::Hwnd h = (*sim)->windows().create_window(p);
  std::printf("ready %llu %d\n", static_cast<unsigned long long>(h), mutex.already_exists ? 1 : 0);
  std::fflush(stdout);
  while (true) ::pause();
}
