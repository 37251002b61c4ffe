// What a change of the settings record sets going in the running system. Each subsystem lists
// its reactions beside its own code: the fields it watches, what it does, and whether a failure
// ends the settings command. The settings command runs the lists in the order the application
// joins them, each reaction whose fields changed, one after the other.
#pragma once

#include <functional>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/config.h"

namespace state {

struct ConfigReaction {
  // Whether the change from `old` to `now` concerns this reaction.
  bool (*watches)(const Config& old, const Config& now) = nullptr;
  // Brings the running system in line with `now`.
  std::function<base::Status(shell::Shell&, platform::Platform&, const Config& now)> act;
  // A failure ends the command with its text and the reactions after it do not run; a failure of
  // any other reaction is passed over.
  bool ends_command = false;
};

using ConfigReactions = std::vector<ConfigReaction>;

// Watches the fields: true when one of them differs, for ConfigReaction::watches.
template <auto... Fields>
bool any_changed(const Config& old, const Config& now) {
  return ((old.*Fields != now.*Fields) || ...);
}

// A window that a boolean setting switches on and off: opening it may fail, which ends the
// command; closing it cannot.
template <bool Config::*Field>
ConfigReaction window_switch(base::Status (*open)(shell::Shell&, platform::Platform&),
                             void (*close)(shell::Shell&, platform::Platform&)) {
  return {any_changed<Field>,
          [open, close](shell::Shell& sh, platform::Platform& pf, const Config& now) -> base::Status {
            if (now.*Field) return open(sh, pf);
            close(sh, pf);
            return {};
          },
          true};
}

// Runs the reactions that watch the change from `old` to `now`, in their order, up to the first
// failure of one that ends the command; that failure is the answer.
base::Status run_config_reactions(const ConfigReactions& reactions, shell::Shell& shell, platform::Platform& platform,
                                  const Config& old, const Config& now);

}  // namespace state
