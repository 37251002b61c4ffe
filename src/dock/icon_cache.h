// The icon cache of dock_icon: data URLs by cache key, bounded, the least recently used entry
// dropped first. Pages can ask for any key, so the cache must not grow with what they send.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace dock {

// The `mac` flag as 1 or 0, "|", then the key as received.
std::string icon_cache_key(const std::string& key, bool mac);

class IconCache {
 public:
  // Room for the icons of a few hundred applications in both looks (a data URL is some tens of KiB).
  static constexpr std::size_t kDefaultCapacity = 512;

  explicit IconCache(std::size_t capacity = kDefaultCapacity) : capacity_(capacity < 1 ? 1 : capacity) {}

  // A copy of the entry, which becomes the most recently used.
  std::optional<std::string> find(const std::string& key);
  // Adds or replaces the entry; past the capacity the least recently used one goes.
  void store(const std::string& key, std::string url);
  std::size_t size();

 private:
  using Entry = std::pair<std::string, std::string>;
  std::mutex mu_;
  const std::size_t capacity_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace dock
