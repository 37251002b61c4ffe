// The Registry area over advapi32's Reg* calls.
#pragma once

#include "platform/system.h"

namespace win32 {

class WinRegistry final : public platform::Registry {
 public:
  bool key_exists(platform::Hive hive, const std::string& key) override;
  // Types other than those of RegType are an error.
  base::Result<platform::RegValue> get_value(platform::Hive hive, const std::string& key, const std::string& name) override;
  base::Status set_value(platform::Hive hive, const std::string& key, const std::string& name,
                         const platform::RegValue& value) override;
  base::Status delete_value(platform::Hive hive, const std::string& key, const std::string& name) override;
  base::Status delete_tree(platform::Hive hive, const std::string& key) override;
  std::vector<std::string> enum_keys(platform::Hive hive, const std::string& key) override;
  // Values of types other than those of RegType are left out.
  std::vector<std::pair<std::string, platform::RegValue>> enum_values(platform::Hive hive, const std::string& key) override;
};

}  // namespace win32
