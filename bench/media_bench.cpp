// What sending the whole now-playing record costs while a song plays: one tick of the media feed
// (the reading, the two events with the cover as a data URL, the cache) against the sim's session,
// its playhead moved a second before each tick so that every tick sends. Prints the median tick
// and the payload's size and writing time for covers of 0, 40 KB and the largest read, 4,000,000 bytes.
//   media_bench [ticks=200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/base64.h"
#include "island_rig.h"
#include "machine_load.h"
#include "isla/media_feed.h"
#include "platform/sim/control.h"

namespace {
int fail(const std::string& why) {
  std::fprintf(stderr, "media_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  auto rig = bench::IslandRig::make(sim::default_scenario_json(), "media-bench");
  if (!rig) return fail(rig.error());
  auto& sim = (*rig)->sim();
  auto& shell = (*rig)->shell();
  isla::register_now_playing_cache(shell);
  isla::MediaFeed feed(isla::Env{shell, sim, base::real_clock(), (*rig)->island()});

  for (std::size_t bytes : {std::size_t(0), std::size_t(40'000), std::size_t(4'000'000)}) {
    base::Json song{{"title", "Song " + std::to_string(bytes)}, {"artist", "Band"}, {"duration", 100000}};
    if (bytes) song["cover"] = base::encode_base64(std::vector<std::uint8_t>(bytes, 0x5a));
    if (auto r = sim::apply_control(sim, "media_start", song); !r) return fail(r.error());
    std::vector<double> us;
    std::size_t payload = 0;
    double write_us = 0;
    for (int i = 0; i < ticks; ++i) {
      sim.advance_clock(std::chrono::seconds(1));
      const auto t0 = std::chrono::steady_clock::now();
      feed.tick();
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      for (const auto& e : shell.take_events()) {
        if (e.event != "tovask:media") continue;
        // The web shell writes each event's payload once, for every page that listens.
        const auto w0 = std::chrono::steady_clock::now();
        payload = base::to_json(e.payload).size();
        write_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - w0).count();
      }
    }
    std::sort(us.begin(), us.end());
    std::printf("cover of %zu bytes: payload %zu characters, median tick %.0f us, writing one payload %.0f us (%s)\n",
                bytes, payload, us[us.size() / 2], write_us, bench::machine_load().c_str());
  }
  return 0;
}
