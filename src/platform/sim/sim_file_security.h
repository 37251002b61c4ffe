// Who may change the files and folders of the simulated drive, kept with each object as Windows
// keeps its security descriptor: the owner, and whether a standard user may write it.
//
// An object's place gives its access (sim_users_can_write) unless something says otherwise:
// what a standard user makes (user_creates) is that user's, who may change it and, through the
// access it passes on, whatever is made inside it; a folder given administrators-only access
// passes that on to everything in it that a user does not own. Each record is tied to the object
// it was made for, so one deleted and made again starts from its place's access.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/os/file_io.h"
#include "base/result.h"

namespace sim {

struct Core;

class SimFileSecurity {
 public:
  explicit SimFileSecurity(Core& core);

  bool users_can_write(const std::filesystem::path& path);
  bool owned_by_administrators(const std::filesystem::path& path);
  // The owner becomes Administrators and the folder's access stops inheriting: only SYSTEM and
  // Administrators may change it and what it holds. Needs an elevated caller. Journalled as
  // "set_file_security"; the fail point "set_file_security" refuses it.
  base::Status restrict_to_administrators(const std::filesystem::path& folder, bool elevated);
  // A standard user makes a folder (no content) or writes a file, where such a user may.
  // Journalled as "user_create".
  base::Status user_creates(const std::filesystem::path& path, const std::optional<std::string>& content);

 private:
  struct Record {
    bool user_owned = false;
    bool admin_only = false;
    base::os::FileIdentity id;
  };
  using Records = std::map<std::string, Record>;
  // Kept in the drive's .sim folder, so every process on the drive sees the same.
  Records load();
  base::Status save(const Records& records);
  // Records what `path` now is (its identity is taken here) and saves.
  base::Status remember(Records& records, const std::filesystem::path& path, Record record);
  // The record of the object now at `path`, if it is the one the record was made for.
  static std::optional<Record> current(const Records& records, const std::filesystem::path& path);
  bool users_can_write(const Records& records, const std::filesystem::path& path);

  Core& core_;
  const std::filesystem::path file_;
  std::mutex mu_;  // one change at a time in this process
};

}  // namespace sim
