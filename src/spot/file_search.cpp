/*
 * Trims and lowers the typed text, then on the blocking pool gets the shared index and scores each
 * entry's name against it. Ranking sorts pointers into the index and copies only the entries it
 * returns, so the index must stay alive until rank_files is done.
 */
#include "spot/file_search.h"

#include <algorithm>

#include "base/unicode.h"

namespace spot {

// The query must already be lower-cased, as only the name is lowered here. For "rep", "Report.txt"
// scores 0 and "My report.txt" scores 1.
std::optional<int> match_score(std::string_view query_lower, const FileEntry& entry) {
  const std::string name = base::to_lower_full(entry.name);
  const auto at = name.find(query_lower);
  if (at == std::string::npos) return std::nullopt;
  return at == 0 ? 0 : 1;
}

std::vector<FileEntry> rank_files(std::string_view query_lower, const std::vector<FileEntry>& entries) {
  struct Match {
    int score;
    const FileEntry* entry;
  };
  std::vector<Match> matches;
  for (const auto& e : entries)
    if (auto score = match_score(query_lower, e)) matches.push_back({*score, &e});
  // For "rep" the order is "rep.txt", "report.txt", "my rep.md": the last is shorter than
  // "report.txt", but the score counts before the length.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.entry->name.size() < b.entry->name.size();
  });
  std::vector<FileEntry> out;
  for (std::size_t i = 0; i < matches.size() && i < kResultLimit; ++i) out.push_back(*matches[i].entry);
  return out;
}

std::vector<FileEntry> search_user_files(FileIndex& index, std::string_view query_lower) {
  // This share keeps the list alive while it is ranked, even if another search replaces the index
  // meanwhile.
  const FileEntries entries = index.entries();
  return rank_files(query_lower, *entries);
}

base::Json spot_files(FileIndex& index, const shell::SpawnBlocking& spawn_blocking, std::string_view q) {
  const std::string query = base::to_lower_full(base::trim_unicode_space(q));
  base::Json out = base::Json::array();
  // Tests characters, not bytes: a lone "é" takes two bytes in UTF-8 but is still one character,
  // so it gives no search.
  if (base::first_chars(query, 1).size() == query.size()) return out;  // fewer than two characters
  auto found = shell::await_blocking<std::vector<FileEntry>>(
      spawn_blocking, [&index, query] { return search_user_files(index, query); }, "the file search did not finish");
  if (!found) return out;
  for (const auto& e : *found) out.push_back(file_entry_json(e));
  return out;
}

}  // namespace spot
