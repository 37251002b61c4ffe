// Whether a picture file is whole enough to show: it must decode with the decoder of the format
// its first bytes name (the extension's when they name none), as the web view goes by the bytes
// too. AVIF has no decoder here, so only its header is checked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wall {

// None when the picture decodes, or is only too large for the decoders here; else the
// decoder's reason. `ext`: the lower-cased extension it was imported by.
std::optional<std::string> picture_fault(const std::filesystem::path& file, std::string_view ext);

}  // namespace wall
