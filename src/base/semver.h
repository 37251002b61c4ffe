// Semantic Versioning 2.0.0: parsing and precedence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace base {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers
  std::vector<std::string> build;  // build metadata; no part of precedence

  std::string to_string() const;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

Result<SemVer> parse_semver(std::string_view text);

// Precedence: <0 when a comes before b, 0 when equal (build metadata ignored), >0 after.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace base
