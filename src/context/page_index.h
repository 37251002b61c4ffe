// The slot function of the embedded page index: a CHD perfect-hash map keyed by SipHash-1-3
// with 128-bit output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace context {

struct SipHash128 {
  std::uint64_t h1 = 0;  // first eight output bytes, little-endian
  std::uint64_t h2 = 0;  // last eight output bytes, little-endian
};

// SipHash with 128-bit output and the given numbers of compression and finalisation rounds.
SipHash128 siphash_128(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1,
                       int c_rounds, int d_rounds);

// The variant the page index uses.
SipHash128 siphash13_128(std::string_view data, std::uint64_t k0, std::uint64_t k1);

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// The three 32-bit values a key contributes to its slot.
struct SlotHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

SlotHashes slot_hashes(std::string_view key, std::uint64_t hash_key);

// Slot of hashes `h` under one displacement pair in a map of `entry_count` entries.
inline std::size_t displaced_slot(const SlotHashes& h, Displacement d, std::size_t entry_count) {
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;  // wraps mod 2^32
  return mixed % entry_count;
}

// The only slot in which `key` may stand; nothing for a map without pairs or entries.
// Hashes once and allocates nothing.
std::optional<std::size_t> slot_of(std::string_view key, std::uint64_t hash_key,
                                   std::span<const Displacement> displacements,
                                   std::size_t entry_count);

}  // namespace context
