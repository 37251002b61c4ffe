// What a save left in library.json, so that a later save whose library did not change leaves
// the file alone.
#pragma once

#include <cstdint>
#include <filesystem>

namespace state {

struct LibraryMark {
  std::uintmax_t bytes = 0;  // the file's size and time right after the write
  std::filesystem::file_time_type written{};
  // The file itself: a file put in its place has another, even within one tick of the clock
  // that stamps write times.
  std::uint64_t device = 0, inode = 0;

  bool operator==(const LibraryMark&) const = default;
};

}  // namespace state
