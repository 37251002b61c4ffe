/*
 * Stands in for run-time library loading: one Windows name is mapped to the machine's own SQLite,
 * and any other is refused with the system's wording.
 */
#include "platform/sim/sim_libraries.h"

#include "base/os/shared_library.h"
#include "base/unicode.h"
#include "platform/sim/core.h"

namespace sim {
namespace {

// Owns the opened library, so symbol lookups go through it for as long as the caller keeps this
// object.
class Loaded final : public platform::LoadedLibrary {
 public:
  explicit Loaded(base::os::SharedLibrary lib) : lib_(std::move(lib)) {}
  void* proc_address(const char* name) override { return lib_.symbol(name); }

 private:
  base::os::SharedLibrary lib_;
};

}  // namespace

base::Result<std::unique_ptr<platform::LoadedLibrary>> SimLibraries::load_library(const std::string& name) {
  {
    // The lock covers only the fail point, so opening the library does not hold up the model.
    std::lock_guard l(core_.mu);
    if (core_.fail_now("load_library")) return base::err("The specified module could not be found.");
  }
  if (base::to_lower_full(name) != "winsqlite3.dll") return base::err("The specified module could not be found.");
  QB_TRY(lib, base::os::SharedLibrary::open({base::os::library_file_name("sqlite3", 0),
                                              base::os::library_file_name("sqlite3")}));
  return std::unique_ptr<platform::LoadedLibrary>(std::make_unique<Loaded>(std::move(*lib)));
}

}  // namespace sim
