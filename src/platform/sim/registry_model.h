// The registry tree of HKCU and HKLM, with HKEY_CLASSES_ROOT as a view of both: keys and value names matched without regard to case,
// stored in their first-written case, saved whole to one JSON file after each change.
// Not thread-safe: the sim keeps it under its model lock.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/system.h"

namespace sim {

base::Json reg_value_json(const platform::RegValue& v);
base::Result<platform::RegValue> reg_value_from_json(const base::Json& j);
// "REG_SZ" and the like; errors for the types the model does not keep.
base::Result<platform::RegType> reg_type_from_name(std::string_view name);
const char* reg_type_name(platform::RegType t);
// The type tag matches the data it carries.
bool reg_value_consistent(const platform::RegValue& v);

class RegistryModel {
 public:
  // An empty tree saved to `file` (no file: kept in memory only).
  explicit RegistryModel(std::filesystem::path file = {});

  // Loads the file when it exists. A file that cannot be read is kept aside ("<file>.bad"),
  // the tree starts empty, and `note` says so.
  base::Status load(std::string* note);

  bool key_exists(platform::Hive hive, const std::string& key) const;
  base::Result<platform::RegValue> get_value(platform::Hive hive, const std::string& key,
                                             const std::string& name) const;
  std::vector<std::string> enum_keys(platform::Hive hive, const std::string& key) const;
  std::vector<std::pair<std::string, platform::RegValue>> enum_values(platform::Hive hive,
                                                                      const std::string& key) const;

  // Each change is saved before it returns; when the save fails the change is undone.
  base::Status create_key(platform::Hive hive, const std::string& key);
  base::Status set_value(platform::Hive hive, const std::string& key, const std::string& name,
                         const platform::RegValue& value);
  base::Status delete_value(platform::Hive hive, const std::string& key, const std::string& name);
  base::Status delete_tree(platform::Hive hive, const std::string& key);

  // Sets a value only when it is missing (scenario defaults); saves once when anything changed.
  base::Status set_defaults(const std::vector<std::tuple<platform::Hive, std::string, std::string, platform::RegValue>>& values);

 private:
  struct Key {
    std::string name;
    std::map<std::string, Key> keys;                                   // by lower-case name
    std::map<std::string, std::pair<std::string, platform::RegValue>> values;  // by lower-case name
  };
  struct Tree {
    Key hkcu, hklm;
  };

  // HKEY_CLASSES_ROOT's key as HKCU's or HKLM's: the user's Software\Classes when the key is
  // there, else the machine's; other hives as they are.
  std::pair<platform::Hive, std::string> resolve(platform::Hive hive, const std::string& key) const;
  const Key* find(platform::Hive hive, const std::string& key) const;
  base::Result<Key*> make(platform::Hive hive, const std::string& key);
  Key& root(platform::Hive hive);
  const Key& root(platform::Hive hive) const;
  base::Status save();
  base::Status commit(Tree backup);

  static base::Json key_json(const Key& k);
  static base::Result<Key> key_from_json(const std::string& name, const base::Json& j, int depth);

  std::filesystem::path file_;
  Tree tree_;
};

// Splits "Software\\Microsoft" into its parts; errors for empty parts.
base::Result<std::vector<std::string>> split_key_path(const std::string& key);
std::string ascii_lower(std::string s);

}  // namespace sim
