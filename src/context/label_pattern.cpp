/*
 * Splits a pattern at its stars once, in compile(), so that matches() only has to check a fixed
 * start, a fixed end and the literal runs between them in order.
 */
#include "context/label_pattern.h"

namespace context {

base::Result<LabelPattern> LabelPattern::compile(std::string_view pattern) {
  if (pattern.empty()) return base::err("empty label pattern");
  LabelPattern p;
  p.text_ = pattern;
  p.leading_star_ = pattern.front() == '*';
  p.trailing_star_ = pattern.back() == '*';
  std::size_t start = 0;
  // "main-*" gives the one run "main-" and a trailing star; "**" gives no run, because empty
  // stretches are skipped.
  while (start <= pattern.size()) {
    std::size_t star = pattern.find('*', start);
    if (star == std::string_view::npos) star = pattern.size();
    if (star > start) p.literals_.emplace_back(pattern.substr(start, star - start));
    start = star + 1;
  }
  return p;
}

bool LabelPattern::matches(std::string_view label) const {
  if (literals_.empty()) return true;  // only stars
  const bool one_run = !leading_star_ && !trailing_star_ && literals_.size() == 1;
  if (one_run) return label == literals_.front();

  std::size_t first = 0, last = literals_.size();
  if (!leading_star_) {
    if (!label.starts_with(literals_.front())) return false;
    // The matched prefix is cut off so that the suffix cannot reuse it: "ab*ba" rejects "aba",
    // since only "a" is left.
    label.remove_prefix(literals_.front().size());
    ++first;
  }
  if (!trailing_star_) {
    if (first == last || !label.ends_with(literals_.back())) return false;
    label.remove_suffix(literals_.back().size());
    --last;
  }
  // The middle runs, each at its leftmost place, which leaves the most room for the next.
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t at = label.find(literals_[i]);
    if (at == std::string_view::npos) return false;
    label.remove_prefix(at + literals_[i].size());
  }
  return true;
}

}  // namespace context
