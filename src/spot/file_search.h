// The launcher's file search: names in the file index that begin with or contain what the user
// typed, prefixes first, then shorter names, at most eight.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "shell/blocking.h"
#include "spot/file_index.h"

namespace spot {

inline constexpr std::size_t kResultLimit = 8;

// 0 when the entry's lower-cased name begins with the lower-cased query, 1 when it holds it
// elsewhere, none when it does not hold it.
std::optional<int> match_score(std::string_view query_lower, const FileEntry& entry);
// The best matches in order: by score, then by the byte length of the name, then in index order.
std::vector<FileEntry> rank_files(std::string_view query_lower, const std::vector<FileEntry>& entries);
// The blocking part: the index (fresh or walked), then the ranking.
std::vector<FileEntry> search_user_files(FileIndex& index, std::string_view query_lower);

// The command's answer: [] for a query of fewer than two characters once trimmed, or when the
// search on the blocking pool fails; otherwise the ranked entries as JSON.
base::Json spot_files(FileIndex& index, const shell::SpawnBlocking& spawn_blocking, std::string_view q);

}  // namespace spot
