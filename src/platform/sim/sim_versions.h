// The version resources of the simulated drive's programs: strings such as "FileDescription" and
// "ProductName" by file. The programs of the default scenario have theirs from the start.
// Thread-safe.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

class SimVersions {
 public:
  explicit SimVersions(std::filesystem::path root);

  // nullopt when the file has no version resource or no such string.
  std::optional<std::string> get(const std::filesystem::path& exe, const std::string& name) const;
  // Sets one string; nullopt takes it away. `exe` is absolute or relative to the sim root.
  void set(const std::filesystem::path& exe, const std::string& name, std::optional<std::string> value);

 private:
  std::string key_of(const std::filesystem::path& exe) const;

  const std::filesystem::path root_;
  mutable std::mutex mu_;
  std::map<std::string, std::map<std::string, std::string>> strings_;  // by key_of, then name
};

}  // namespace sim
