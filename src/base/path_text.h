// The one way between text and paths: every UTF-8 text that names a file becomes a path here, and
// every path that becomes text (JSON, settings, logs, argument vectors) does so here, so that a
// user named José or a folder "Vidéos" means the same file on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// The path the UTF-8 text names. Where paths are UTF-16 (Windows) bytes that are not valid UTF-8
// become U+FFFD; elsewhere the bytes are the path's own.
std::filesystem::path to_path(std::string_view text);
// The path as UTF-8 text, with its separators as they are. Where paths are UTF-16 an unpaired
// surrogate becomes U+FFFD; elsewhere the path's own bytes, which need not be valid UTF-8.
std::string path_text(const std::filesystem::path& path);
// The same with '/' for every separator.
std::string generic_path_text(const std::filesystem::path& path);

}  // namespace base
