// LoadLibraryW for the few Windows system libraries the core loads at run time, each answered
// by this machine's own build of the same library ("winsqlite3.dll" is the system libsqlite3).
#pragma once

#include "platform/system.h"

namespace sim {

struct Core;

class SimLibraries final : public platform::Libraries {
 public:
  explicit SimLibraries(Core& core) : core_(core) {}
  // Fails for a library Windows would not have, and when the fail point load_library is armed.
  base::Result<std::unique_ptr<platform::LoadedLibrary>> load_library(const std::string& name) override;

 private:
  Core& core_;
};

}  // namespace sim
