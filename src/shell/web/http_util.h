// Pure request checks and parsing used by the web shell's routes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/os/file_io.h"
#include "base/result.h"
#include "shell/web/server.h"

namespace shell::web {

// Percent-decodes; nullopt when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view s);
// Encodes every byte outside A-Z a-z 0-9 - _ . ~ ; "/" is kept when keep_slash is set.
std::string percent_encode(std::string_view s, bool keep_slash);

// 128 random bits in hex: the secrets and tokens the shell hands out.
std::string random_token();

// True when the Host header names this loopback server exactly.
bool host_is_local(std::string_view host, std::uint16_t port);
// "http://127.0.0.1:<port>"
std::string local_origin(std::uint16_t port);
bool origin_is(std::string_view origin, std::uint16_t port);

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};
// Parses one "bytes=a-b", "bytes=a-" or "bytes=-n" range against a file size. nullopt for a
// range that cannot be satisfied or is not a single byte range.
std::optional<ByteRange> parse_range(std::string_view header, std::uint64_t size);

// Resolves an asset path and checks it lies inside `root` after following links. Refuses
// relative paths, NUL bytes, "." and ".." components, and anything whose real location is not
// below the real `root`.
// True when `real` lies strictly below `real_root`, compared by whole components so that a
// sibling "…/com.x.y-other" never matches "…/com.x.y".
bool is_below(const std::filesystem::path& real, const std::filesystem::path& real_root);

base::Result<std::filesystem::path> resolve_in_scope(std::string_view decoded_path, const std::filesystem::path& root);

struct ScopedFile {
  base::os::File file;
  std::uint64_t size = 0;
  std::filesystem::path real;  // where the open file is
};
// Opens an asset after the checks of resolve_in_scope, then checks the file that was opened,
// not its name: a link or a rename put in place between the check and the open is refused.
base::Result<ScopedFile> open_in_scope(std::string_view decoded_path, const std::filesystem::path& root);

// Content type by file extension, for assets.
std::string asset_content_type(const std::filesystem::path& p);

// A request header's value, empty when it is absent.
std::string_view header(const Request& req, http::field f);
// The same for a header Beast has no name for.
std::string_view header(const Request& req, std::string_view name);
// A request target without its query and fragment.
std::string_view path_of(std::string_view target);
// One query parameter of a target, percent-decoded; nullopt when absent or malformed.
std::optional<std::string> query_param(std::string_view target, std::string_view name);
// A plain-text refusal.
StringResponse refuse(const Request& req, http::status s, std::string why);

// JSON as script text safe inside <script>: "<" never appears raw.
std::string script_safe_json(const base::Json& j);
// Inserts `html` right after the opening <head> tag (or <html>, or at the start).
std::string inject_after_head(std::string page, const std::string& html);

}  // namespace shell::web
