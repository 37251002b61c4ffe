/*
 * Walks the reactions over one settings change; when a failure stops it, what the earlier
 * reactions did is not undone.
 */
#include "state/config_reaction.h"

namespace state {

base::Status run_config_reactions(const ConfigReactions& reactions, shell::Shell& shell, platform::Platform& platform,
                                  const Config& old, const Config& now) {
  for (const auto& r : reactions) {
    if (!r.watches(old, now)) continue;
    if (auto st = r.act(shell, platform, now); !st && r.ends_command) return st;
  }
  return {};
}

}  // namespace state
