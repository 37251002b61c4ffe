// Failure injection: "fail the next N calls of op". Not thread-safe (kept under the model lock).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/result.h"

namespace sim {

class FailPoints {
 public:
  // The operations that can be made to fail.
  static bool known(std::string_view op);
  static std::string known_list();

  base::Status arm(const std::string& op, int count);
  // True (and one less to go) when the next call of `op` is to fail.
  bool take(std::string_view op);

 private:
  std::map<std::string, int, std::less<>> left_;
};

}  // namespace sim
