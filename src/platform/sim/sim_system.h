// The Registry, Files and Sync areas.
#pragma once

#include <filesystem>

#include "platform/sim/core.h"
#include "platform/sim/protect.h"
#include "platform/sim/sim_file_security.h"
#include "platform/system.h"

namespace sim {

class SimRegistry final : public platform::Registry {
 public:
  explicit SimRegistry(Core& core) : core_(core) {}
  bool key_exists(platform::Hive hive, const std::string& key) override;
  base::Result<platform::RegValue> get_value(platform::Hive hive, const std::string& key, const std::string& name) override;
  base::Status set_value(platform::Hive hive, const std::string& key, const std::string& name,
                         const platform::RegValue& value) override;
  base::Status delete_value(platform::Hive hive, const std::string& key, const std::string& name) override;
  base::Status delete_tree(platform::Hive hive, const std::string& key) override;
  std::vector<std::string> enum_keys(platform::Hive hive, const std::string& key) override;
  std::vector<std::pair<std::string, platform::RegValue>> enum_values(platform::Hive hive, const std::string& key) override;
  // RegCreateKeyEx without a value (reg add without /v).
  base::Status create_key(platform::Hive hive, const std::string& key);

 private:
  template <class F>
  base::Status write(const char* op, base::Json args, F&& change);
  Core& core_;
};

std::filesystem::path known_folder_path(const std::filesystem::path& root, const std::string& user, platform::KnownFolder id);
std::vector<platform::KnownFolder> all_known_folders();

// The rights a place on the sim's drive gives: Windows, the program folders, ProgramData's
// Microsoft folder and the public desktop are the administrators'; in the rest of ProgramData,
// as on Windows, a standard user may make folders and files, but not change another's files;
// the rest is the user's. Outside the drive the host's own rights tell: a path counts as the
// users' when it is not root's or others may write to it.
bool sim_users_can_write(const std::filesystem::path& root, const std::filesystem::path& path);
// Whether the place makes the user the owner: the user's own profile; outside the drive, what
// is not root's.
bool sim_user_owns(const std::filesystem::path& root, const std::filesystem::path& path);

class SimFiles final : public platform::Files {
 public:
  // `elevated`: the files area of an elevated copy of this program.
  SimFiles(Core& core, SimFileSecurity& security, bool elevated = false);
  base::Result<std::filesystem::path> known_folder(platform::KnownFolder id) override;
  base::Result<std::string> protect(const std::string& plain) override;
  base::Result<std::string> unprotect(const std::string& blob) override;
  std::string ui_language() override;
  std::string user_name() override;
  base::Result<bool> users_can_write(const std::filesystem::path& path) override;
  base::Status restrict_to_administrators(const std::filesystem::path& folder) override;
  base::Result<bool> owned_by_administrators(const std::filesystem::path& path) override;
  // The session's variables the sim models: USERPROFILE, the user's profile folder.
  std::optional<std::string> environment_variable(const std::string& name) override;

 private:
  Core& core_;
  SimFileSecurity& security_;
  const bool elevated_;
  Protector protector_;
};

class SimSync final : public platform::Sync {
 public:
  explicit SimSync(Core& core) : core_(core) {}
  platform::MutexResult create_mutex(const std::string& name) override;

 private:
  Core& core_;
};

}  // namespace sim
