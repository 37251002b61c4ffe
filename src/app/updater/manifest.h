// The update manifest: the version on offer, its notes, and per platform the package address
// and its minisign signature.
//   {"version": "1.2.0", "notes": "...", "pub_date": "...",
//    "platforms": {"windows-x86_64": {"url": "https://...", "signature": "<base64 of the .sig file>"}}}
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace app::update {

struct Package {
  std::string url;
  std::string signature;
};

struct Manifest {
  std::string version;
  std::optional<std::string> notes;
  std::map<std::string, Package> platforms;
};

base::Result<Manifest> parse_manifest(std::string_view text);

// True when `offered` is a later version than `current`; a leading "v" is allowed. The error
// names a version that is not a semantic version.
base::Result<bool> is_newer(std::string_view offered, std::string_view current);

}  // namespace app::update
