// The long waits of page commands (the network, another program, the shell's retries) on threads
// of their own, so that a wait holds neither a task worker nor a blocking-pool thread. Each
// window has a lane with a bounded number of waits in flight.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/task_runtime.h"
#include "state/lang.h"

namespace app::commands {

// How many waits one window may have in flight at once.
inline constexpr std::size_t kWaitsPerWindow = 32;
// How many more may queue behind them when the command queues rather than fails.
inline constexpr std::size_t kQueuedPerWindow = 512;

inline constexpr state::TextTriple kTooManyWaits{
    "This window has too many requests still waiting: try again in a moment",
    "Esta ventana tiene demasiadas peticiones esperando: vuelve a intentarlo en un momento",
    "Cette fenêtre a trop de requêtes en attente : réessaie dans un instant"};

// The start of a wait's thread failed; the system's reason follows.
inline constexpr state::TextTriple kWaitNotStarted{"The request couldn't start", "La petición no pudo empezar",
                                                   "La requête n'a pas pu démarrer"};

class WaitLanes {
 public:
  // What becomes of a wait that finds its window's lane full.
  enum class Overflow {
    kRefuse,  // fails at once with kTooManyWaits
    kQueue,   // starts when one of the window's waits ends (up to kQueuedPerWindow behind them)
  };

  explicit WaitLanes(std::size_t per_window = kWaitsPerWindow, std::size_t queued_per_window = kQueuedPerWindow);
  WaitLanes(const WaitLanes&) = delete;
  WaitLanes& operator=(const WaitLanes&) = delete;

  // Runs `job` on a new thread of the runtime as a wait of `lane`, now or, when queueing, later.
  // An error in the UI language when it will not run (kTooManyWaits, or kWaitNotStarted with the
  // runtime's reason); a queued job that can no longer start is dropped.
  base::Status start(shell::TaskRuntime& runtime, const std::string& lane, std::function<void()> job,
                     Overflow overflow);

  // The waits of `lane` running and queued.
  std::size_t in_flight(const std::string& lane) const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the running waits, which may outlive this
};

}  // namespace app::commands
