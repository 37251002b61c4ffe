// The sim's display brightness as WMI shows it to PowerShell: the levels of the displays that
// have the brightness interface (built-in panels; external monitors have none), and the sim's
// PowerShell answers to the two brightness scripts, reading the first display's level and
// setting every display's level. A person or a test changes the displays, makes the scripts
// fail (fail point "brightness") or hang until the run's time limit ends them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/system.h"

namespace sim {

struct Core;

class SimBrightness {
 public:
  explicit SimBrightness(Core& core) : core_(core) {}
  ~SimBrightness();

  // One level (0..100) per display with the interface; none: no display can change it.
  void set_levels(std::vector<int> levels);
  std::vector<int> levels();
  void set_hung(bool hung);

  // PowerShell's output for the read and the set script; nullopt for any other command line.
  std::optional<platform::RunOutput> answer(const platform::RunRequest& req);
  base::Json snapshot();

 private:
  std::optional<platform::RunOutput> respond(const platform::RunRequest& req);
  // Waits while hung; false when the run's time limit passed first.
  bool wait_turn(const platform::RunRequest& req);

  Core& core_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<int> levels_{80};
  bool hung_ = false;
  int waiting_ = 0;
  bool closing_ = false;
};

}  // namespace sim
