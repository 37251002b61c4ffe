/*
 * Builds lists of name and key pairs from the shell's applications or from shortcut files, drops
 * unwanted names by word, and passes both kinds of list through the same sort and de-duplication.
 * spot_apps tries the cache first, otherwise has the list made on the blocking pool and stores it;
 * dock_apps goes straight to the shortcuts. The cache lives in the shell's state, and its mutex is
 * not held while a listing runs, so two callers that find it stale may both list, and the later
 * store stays.
 */
#include "spot/app_list.h"

#include <algorithm>

#include "base/path_text.h"
#include "base/unicode.h"

namespace spot {
namespace {

namespace fs = std::filesystem;

// Words in both lists must be in lower case, because has_word lowers only the name it searches.
// They match anywhere in the name, so "desinstal" catches "Desinstalar" as well as
// "Desinstalador".
constexpr std::string_view kFolderWords[] = {"uninstall", "desinstal", "désinstall", "readme", "léame"};
constexpr std::string_view kLinkWords[] = {"uninstall", "desinstal", "désinstall", "readme", "léame",
                                           "help",      "ayuda",     "website",    "release notes", "manual"};
// The Programs folder itself is depth 0, so a shortcut in Programs\A\B\C is found, while a folder
// inside C is not entered.
constexpr int kDeepest = 3;

bool has_word(std::string_view name, const std::vector<std::string_view>& words) {
  const std::string lower = base::to_lower_full(name);
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

// Works byte by byte and folds A to Z only, so names that differ in the case of an accented letter
// count as different.
bool same_ascii_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Setting bit 0x20 lowers an ASCII letter: 'L' (0x4C) becomes 'l' (0x6C), so ".LNK" passes too,
// and only the two cases of each letter give the value compared with.
bool is_lnk(const fs::path& p) {
  const std::string ext = base::path_text(p.extension());
  return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'l' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 'k';
}

}  // namespace

base::Json app_list_json(const std::vector<AppEntry>& list) {
  base::Json out = base::Json::array();
  for (const auto& e : list) {
    base::Json o = base::Json::object();
    o["name"] = e.name;
    o["key"] = e.key;
    out.push_back(std::move(o));
  }
  return out;
}

void sort_and_dedupe(std::vector<AppEntry>& list) {
  if (list.size() < 2) return;
  std::vector<std::pair<std::string, AppEntry>> keyed;
  keyed.reserve(list.size());
  // The lowered name is computed once per entry, not once per comparison. Passing std::move(e)
  // beside e.name is fine, as the entry is moved from only inside emplace_back, after the key has
  // been made.
  for (auto& e : list) keyed.emplace_back(base::to_lower_full(e.name), std::move(e));
  // Stability decides which duplicate survives: among equal names the one added first stays first
  // and is kept below.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  list.clear();
  // Comparing with the last kept name alone relies on the sort having brought equal names
  // together.
  for (auto& [_, e] : keyed)
    if (list.empty() || !same_ascii_folded(list.back().name, e.name)) list.push_back(std::move(e));
}

void collect_start_menu_links(const fs::path& folder, int depth, std::vector<AppEntry>& list,
                              const std::vector<std::string_view>& words) {
  // With error codes in place of exceptions, a folder that cannot be opened or read to its end
  // just ends this level, and the links found so far stay in the list.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    // Kept apart from ec, which the loop condition tests: a failed look-up of one entry's kind
    // must not end the whole listing.
    std::error_code kind_ec;
    // Links are never followed, so a looped folder cannot be walked twice.
    if (depth != kDeepest && it->is_directory(kind_ec) && !it->is_symlink(kind_ec)) {
      collect_start_menu_links(p, depth + 1, list, words);
    } else if (is_lnk(p)) {
      const std::string name = base::path_text(p.stem());
      if (!name.empty() && !has_word(name, words)) list.push_back({name, base::path_text(p)});
    }
  }
}

std::vector<AppEntry> list_start_menu_apps(platform::Platform& platform) {
  const std::vector<std::string_view> words(std::begin(kLinkWords), std::end(kLinkWords));
  std::vector<AppEntry> list;
  // The user's own folder is read first, so with the stable sort its shortcut wins over a shared
  // one of the same name.
  for (auto id : {platform::KnownFolder::kPrograms, platform::KnownFolder::kCommonPrograms})
    if (auto root = platform.files().known_folder(id)) collect_start_menu_links(*root, 0, list, words);
  sort_and_dedupe(list);
  return list;
}

std::vector<AppEntry> folder_apps(const std::vector<platform::ShellItems::AppEntry>& items) {
  const std::vector<std::string_view> words(std::begin(kFolderWords), std::end(kFolderWords));
  std::vector<AppEntry> list;
  for (const auto& item : items) {
    if (item.name.empty() || item.app_id.empty() || has_word(item.name, words)) continue;
    list.push_back({item.name, "shell:AppsFolder\\" + item.app_id});
  }
  sort_and_dedupe(list);
  return list;
}

std::vector<AppEntry> list_installed_apps(platform::Platform& platform) {
  auto items = platform.shell_items().applications();
  std::vector<AppEntry> list = items ? folder_apps(*items) : std::vector<AppEntry>{};
  return list.empty() ? list_start_menu_apps(platform) : list;
}

std::optional<std::vector<AppEntry>> AppListCache::fresh(std::chrono::nanoseconds now) {
  std::lock_guard lock(mu_);
  // At exactly 300 seconds the list is already stale. An empty list that was stored counts as
  // filled too, since only filled_at_ is tested.
  if (!filled_at_ || now - *filled_at_ >= kFresh) return std::nullopt;
  return list_;
}

void AppListCache::store(std::chrono::nanoseconds now, std::vector<AppEntry> list) {
  std::lock_guard lock(mu_);
  filled_at_ = now;
  list_ = std::move(list);
}

std::shared_ptr<AppListCache> app_list_cache(shell::Shell& shell) {
  if (auto cache = shell.state<AppListCache>()) return cache;
  // Reading the state again, instead of returning the object just made, gives callers that race
  // here the same cache.
  shell.manage<AppListCache>(std::make_shared<AppListCache>());  // the first one made stays
  return shell.state<AppListCache>();
}

namespace {

// A listing that does not run to its end counts as an empty list.
std::vector<AppEntry> listed_off_loop(const shell::SpawnBlocking& spawn_blocking, std::function<std::vector<AppEntry>()> list) {
  auto listed = shell::await_blocking<std::vector<AppEntry>>(spawn_blocking, std::move(list), "the application list did not finish");
  return listed ? std::move(*listed) : std::vector<AppEntry>{};
}

}  // namespace

base::Json spot_apps(shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                     const shell::SpawnBlocking& spawn_blocking) {
  const auto cache = app_list_cache(shell);
  if (auto list = cache->fresh(clock.monotonic())) return app_list_json(*list);
  std::vector<AppEntry> list = listed_off_loop(spawn_blocking, [&platform] { return list_installed_apps(platform); });
  // The clock is read again so that the list's age counts from the end of the listing, however
  // long that took.
  cache->store(clock.monotonic(), list);
  return app_list_json(list);
}

base::Json dock_apps(platform::Platform& platform, const shell::SpawnBlocking& spawn_blocking) {
  return app_list_json(listed_off_loop(spawn_blocking, [&platform] { return list_start_menu_apps(platform); }));
}

}  // namespace spot
