// What the core asked of the sim, in order: programs started, messages sent, desktop-chain
// placement, foreground refusals, registry changes, input, hot keys. Bounded; not thread-safe
// (kept under the sim's model lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/json.h"

namespace sim {

struct JournalRecord {
  std::uint64_t seq = 0;
  std::string op;
  base::Json args;
};

class Journal {
 public:
  static constexpr std::size_t kCapacity = 10000;

  std::uint64_t add(std::string op, base::Json args);
  // Records whose seq is above `since` (0: all that are kept).
  std::vector<JournalRecord> since(std::uint64_t since) const;

 private:
  std::deque<JournalRecord> records_;
  std::uint64_t next_ = 1;
};

base::Json journal_json(const std::vector<JournalRecord>& records);

}  // namespace sim
