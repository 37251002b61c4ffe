/*
 * Numbers operations from 1 in a bounded deque, hands back those above a given number and renders
 * them as JSON.
 */
#include "platform/sim/journal.h"

namespace sim {

std::uint64_t Journal::add(std::string op, base::Json args) {
  records_.push_back({next_, std::move(op), std::move(args)});
  if (records_.size() > kCapacity) records_.pop_front();
  return next_++;
}

std::vector<JournalRecord> Journal::since(std::uint64_t since) const {
  std::vector<JournalRecord> out;
  // seq rises from front to back, so the walk from the newest stops at the first old record.
  for (auto it = records_.rbegin(); it != records_.rend() && it->seq > since; ++it) out.push_back(*it);
  return {out.rbegin(), out.rend()};
}

base::Json journal_json(const std::vector<JournalRecord>& records) {
  base::Json arr = base::Json::array();
  for (const auto& r : records) arr.push_back({{"seq", r.seq}, {"op", r.op}, {"args", r.args}});
  return arr;
}

}  // namespace sim
