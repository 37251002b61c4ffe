/*
 * Retries the shell's icon lookup on a worker thread while the caller waits in join for the
 * result.
 */
#include "dock/icon_extract.h"

#include <chrono>
#include <utility>

#include "base/thread.h"
#include "dock/shell_icons.h"

namespace dock {

std::optional<platform::Image> icon_extract_thread(platform::Platform& platform, const std::string& path,
                                                   base::Clock& clock, std::stop_token stop) {
  using std::chrono::milliseconds;
  // When all three tries fail, the pauses add up to 1200 ms, since the last one is slept too.
  for (const milliseconds pause : {milliseconds(200), milliseconds(400), milliseconds(600)}) {
    if (auto image = shell_item_icon(platform, path)) return image;
    if (!clock.sleep_for(pause, stop)) break;
  }
  return std::nullopt;
}

std::optional<platform::Image> extract_icon_on_own_thread(platform::Platform& platform, const std::string& path,
                                                          base::Clock& clock) {
  std::optional<platform::Image> result;
  auto thread = base::Thread::start("icon-extract", [&](std::stop_token stop) {
    // Written through a reference to the caller's local, which is read only after join has
    // succeeded.
    result = icon_extract_thread(platform, path, clock, stop);
  });
  if (!thread) return std::nullopt;
  if (!thread->join()) return std::nullopt;
  return result;
}

}  // namespace dock
