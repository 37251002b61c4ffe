// The library's items, the built-in scenes first, then the user's, with a note of which of them
// may have changed since the last save, so that a save compares only those. The const members
// only read; every member that gives a way to change an item marks it, and one that may change
// the list's shape (or hands out the whole list to be changed) marks every item from where it
// may on. A copy, or a list put in its place, has every item marked. An item got to be changed
// is changed before the next save, never through a reference kept past it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "state/item.h"

namespace state {

class ItemList {
 public:
  using value_type = Item;
  using iterator = std::vector<Item>::iterator;
  using const_iterator = std::vector<Item>::const_iterator;

  ItemList() = default;
  ItemList(std::vector<Item> items) : items_(std::move(items)) {}  // NOLINT(google-explicit-constructor)
  ItemList(const ItemList& other) : items_(other.items_) {}
  ItemList(ItemList&& other) noexcept : items_(std::move(other.items_)) { other.mark_from(0); }
  ItemList& operator=(const ItemList& other) { return *this = other.items_; }
  ItemList& operator=(ItemList&& other) noexcept {
    if (this == &other) return *this;
    items_ = std::move(other.items_);
    other.mark_from(0);
    mark_from(0);
    return *this;
  }
  ItemList& operator=(std::vector<Item> items) {
    items_ = std::move(items);
    mark_from(0);
    return *this;
  }

  // Reading.
  const std::vector<Item>& items() const { return items_; }
  operator const std::vector<Item>&() const { return items_; }  // NOLINT(google-explicit-constructor)
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const_iterator cbegin() const { return items_.begin(); }
  const_iterator cend() const { return items_.end(); }
  const Item& operator[](std::size_t i) const { return items_[i]; }
  const Item& front() const { return items_.front(); }
  const Item& back() const { return items_.back(); }
  bool operator==(const ItemList& other) const { return items_ == other.items_; }

  // Changing.
  Item& operator[](std::size_t i) {
    mark(i);
    return items_[i];
  }
  Item& front() { return (*this)[0]; }
  Item& back() { return (*this)[items_.size() - 1]; }
  iterator begin() {
    mark_from(0);
    return items_.begin();
  }
  iterator end() {
    mark_from(0);
    return items_.end();
  }
  // The whole list, to be changed in any way.
  std::vector<Item>& all() {
    mark_from(0);
    return items_;
  }
  void push_back(Item item) {
    mark_from(items_.size());
    items_.push_back(std::move(item));
  }
  void pop_back() {
    items_.pop_back();
    mark_from(items_.size());
  }
  iterator insert(const_iterator at, Item item) {
    mark_from(static_cast<std::size_t>(at - items_.cbegin()));
    return items_.insert(at, std::move(item));
  }
  template <class It>
  iterator insert(const_iterator at, It first, It last) {
    mark_from(static_cast<std::size_t>(at - items_.cbegin()));
    return items_.insert(at, first, last);
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    mark_from(static_cast<std::size_t>(first - items_.cbegin()));
    return items_.erase(first, last);
  }
  void resize(std::size_t n) {
    mark_from(std::min(n, items_.size()));
    items_.resize(n);
  }
  void clear() { resize(0); }
  void reserve(std::size_t n) { items_.reserve(n); }

  // What may have changed since the last call: every item from `from` on, and the items
  // `marked` (in order, each once) before it. The note starts afresh.
  struct Changes {
    std::size_t from = 0;
    std::vector<std::size_t> marked;
  };
  Changes take_changes() {
    Changes c{std::min(from_, items_.size()), std::move(marked_)};
    std::erase_if(c.marked, [&](std::size_t i) { return i >= c.from; });
    std::sort(c.marked.begin(), c.marked.end());
    c.marked.erase(std::unique(c.marked.begin(), c.marked.end()), c.marked.end());
    from_ = kNone;
    marked_.clear();
    return c;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  void mark(std::size_t i) {
    if (i >= from_) return;
    marked_.push_back(i);
    // Past a few, the note would cost more than comparing every item.
    if (marked_.size() > 64 + items_.size() / 16) mark_from(0);
  }
  void mark_from(std::size_t i) {
    from_ = std::min(from_, i);
    if (from_ == 0) marked_.clear();
  }

  std::vector<Item> items_;
  std::size_t from_ = 0;  // every item from here on may have changed
  std::vector<std::size_t> marked_;
};

}  // namespace state
