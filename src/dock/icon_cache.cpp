/*
 * Keeps the entries in a list ordered by use, with a map from key to list position beside it; both
 * change together under the mutex.
 */
#include "dock/icon_cache.h"

namespace dock {

std::string icon_cache_key(const std::string& key, bool mac) { return (mac ? "1|" : "0|") + key; }

std::optional<std::string> IconCache::find(const std::string& key) {
  std::lock_guard lock(mu_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // Splicing relinks the node without moving it, so the iterator in the index stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void IconCache::store(const std::string& key, std::string url) {
  std::lock_guard lock(mu_);
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->second = std::move(url);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  order_.emplace_front(key, std::move(url));
  index_.emplace(key, order_.begin());
  if (order_.size() > capacity_) {
    // The index entry goes first, because its key is read from the list node.
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

std::size_t IconCache::size() {
  std::lock_guard lock(mu_);
  return order_.size();
}

}  // namespace dock
