/*
 * Computes the one slot of the page index in which a key may stand. slot_of() hashes the key with
 * SipHash-1-3, splits the 128-bit result into three values, lets the first choose a displacement
 * pair and mixes the other two with that pair. The index has to be built with the same hash, key
 * and split, or lookups land in the wrong slots.
 */
#include "context/page_index.h"

#include <bit>

namespace context {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void rounds(int n) {
    for (int i = 0; i < n; ++i) round();
  }

  void compress(std::uint64_t m, int c_rounds) {
    v3 ^= m;
    rounds(c_rounds);
    v0 ^= m;
  }

  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

}  // namespace

SipHash128 siphash_128(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1,
                       int c_rounds, int d_rounds) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;

  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(data.data() + i, 8), c_rounds);
  // The last block holds the zero to seven bytes left over, with the length mod 256 in its top
  // byte: "abc" gives 0x0300000000636261. It is compressed even when no bytes are left over.
  const std::uint64_t last =
      (std::uint64_t{data.size() & 0xff} << 56) | load_le(data.data() + whole, data.size() - whole);
  s.compress(last, c_rounds);

  SipHash128 out;
  s.v2 ^= 0xee;
  s.rounds(d_rounds);
  out.h1 = s.fold();
  s.v1 ^= 0xdd;
  s.rounds(d_rounds);
  out.h2 = s.fold();
  return out;
}

SipHash128 siphash13_128(std::string_view data, std::uint64_t k0, std::uint64_t k1) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  return siphash_128({p, data.size()}, k0, k1, 1, 3);
}

SlotHashes slot_hashes(std::string_view key, std::uint64_t hash_key) {
  const SipHash128 h = siphash13_128(key, 0, hash_key);
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

std::optional<std::size_t> slot_of(std::string_view key, std::uint64_t hash_key,
                                   std::span<const Displacement> displacements,
                                   std::size_t entry_count) {
  // Both sizes are divisors below, so zero has to be turned away first.
  if (displacements.empty() || entry_count == 0) return std::nullopt;
  const SlotHashes h = slot_hashes(key, hash_key);
  // With three pairs, g = 7 picks pair 1. If that is {2, 3}, f1 = 5 and f2 = 4 give 3 + 5 * 2 + 4
  // = 17, which is slot 7 of 10. An absent key gets a slot as well.
  return displaced_slot(h, displacements[h.g % displacements.size()], entry_count);
}

}  // namespace context
