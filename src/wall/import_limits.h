// How large an imported wallpaper may be. The bounds lie beyond what any real one reaches, so a
// file or a scene folder that would only fill the disk (a file that is mostly holes copies in
// full) is refused before anything is copied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wall {

// A video: a long loop in 4K at a high rate takes a few GiB.
inline constexpr std::uint64_t kMaxVideoBytes = std::uint64_t{8} << 30;
// A picture: far more than the decoders here open (256 megapixels).
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;
// A scene of one page, with all it holds inline.
inline constexpr std::uint64_t kMaxPageBytes = std::uint64_t{64} << 20;
// All the files of a scene folder, which may hold a video of its own.
inline constexpr std::uint64_t kMaxSceneFolderBytes = std::uint64_t{8} << 30;

// The most an import of `kind` ("video", "image" or "scene") copies.
std::uint64_t import_limit(std::string_view kind, bool folder);

// The bytes of the files of the tree of `folder`, counted as copy_folder copies them (links,
// pipes and devices left out) until they pass `most`: then some number larger than `most`.
std::uint64_t tree_bytes(const std::filesystem::path& folder, std::uint64_t most);

// The refusal of a file or scene folder past `limit`, in the UI language, its name first.
std::string too_large(std::string_view title, bool folder, std::uint64_t limit);

}  // namespace wall
