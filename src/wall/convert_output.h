// Where a converted file goes: beside its source, under a name that is not taken yet.
#pragma once

#include <filesystem>
#include <string_view>

namespace wall {

// <folder of source>/<stem><suffix>.<ext>, or with " (2)", " (3)" ... before the dot while the
// name is taken. The check and the later creation are not one atomic step.
std::filesystem::path conversion_output_path(const std::filesystem::path& source, std::string_view ext,
                                             std::string_view suffix);

}  // namespace wall
