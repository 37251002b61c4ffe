/*
 * Checks a 128-bit SipHash with selectable round counts and the slot arithmetic built on it. Each
 * step leans on the one before: the general function is compared with fixed vectors and libsodium
 * at 2-4 rounds, then pinned at 1-3 rounds, where siphash13_128 must agree with it, and
 * slot_hashes is finally derived from siphash13_128. The tests of the general function share one
 * key and one message pattern.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

#include "context/page_index.h"

namespace {

// The reference vectors use the key 00 01 .. 0f and the messages 00, 00 01, ...
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
// Both words are the key bytes read little-endian, so 08 is the lowest byte of kK1 and 0f the
// highest.
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

std::vector<std::uint8_t> message(std::size_t n) {
  std::vector<std::uint8_t> m(n);
  for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i);
  return m;
}

// Lays out h1 and then h2, lowest byte first, which is the order of the vectors and of libsodium's
// output. An h1 of 0xbea58827b2bc7ee7 becomes e7 7e bc b2 27 88 a5 be.
std::array<std::uint8_t, 16> bytes_of(const context::SipHash128& h) {
  std::array<std::uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<std::uint8_t>(h.h1 >> (8 * i));
    out[8 + i] = static_cast<std::uint8_t>(h.h2 >> (8 * i));
  }
  return out;
}

TEST(SipHash, TwoFourMatchesThePublished128BitVectors) {
  struct Vector {
    std::size_t length;
    std::array<std::uint8_t, 16> out;
  };
  // The lengths sit around the 8-byte block: 7 is a tail alone, 8 a full block with an empty tail,
  // 63 seven blocks and a tail of seven.
  const Vector published[] = {
      {0, {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55,
           0x02, 0x93}},
      {1, {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22,
           0xfc, 0x45}},
      {7, {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0,
           0x82, 0x39}},
      {8, {0x3b, 0x62, 0xa9, 0xba, 0x62, 0x58, 0xf5, 0x61, 0x0f, 0x83, 0xe2, 0x64, 0xf3, 0x14,
           0x97, 0xb4}},
      {15, {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11, 0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf,
            0xc3, 0xd9}},
      {63, {0x51, 0x50, 0xd1, 0x77, 0x2f, 0x50, 0x83, 0x4a, 0x50, 0x3e, 0x06, 0x9a, 0x97, 0x3f,
            0xbd, 0x7c}},
  };
  for (const auto& v : published) {
    const auto m = message(v.length);
    EXPECT_EQ(bytes_of(context::siphash_128(m, kK0, kK1, 2, 4)), v.out) << "length " << v.length;
  }

  // Every length of the table, against a second implementation of the same function.
  unsigned char key[16];
  // These are the same sixteen bytes that kK0 and kK1 hold, so both implementations hash under one
  // key.
  for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(i);
  for (std::size_t n = 0; n < 64; ++n) {
    const auto m = message(n);
    std::array<std::uint8_t, 16> expected{};
    crypto_shorthash_siphashx24(expected.data(), m.data(), m.size(), key);
    EXPECT_EQ(bytes_of(context::siphash_128(m, kK0, kK1, 2, 4)), expected) << "length " << n;
  }
}

// With the round counts checked above, these pin the variant the page index uses: one
// compression round, three finalisation rounds, across block and tail boundaries.
TEST(SipHash, OneThreeVariantIsStable) {
  struct Vector {
    std::size_t length;
    std::uint64_t h1, h2;
  };
  const Vector pinned[] = {
      {0, 0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL},
      {7, 0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL},
      {8, 0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL},
      {15, 0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL},
      {63, 0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL},
  };
  for (const auto& v : pinned) {
    const auto m = message(v.length);
    const auto h = context::siphash_128(m, kK0, kK1, 1, 3);
    EXPECT_EQ(h.h1, v.h1) << "length " << v.length;
    EXPECT_EQ(h.h2, v.h2) << "length " << v.length;
    // The length is passed explicitly because each non-empty message starts with a zero byte,
    // which would end a C string at once.
    const std::string_view text(reinterpret_cast<const char*>(m.data()), m.size());
    const auto same = context::siphash13_128(text, kK0, kK1);
    EXPECT_EQ(same.h1, h.h1);
    EXPECT_EQ(same.h2, h.h2);
  }
}

TEST(SipHash, SlotHashesSplitTheOutputUnderKeyZeroAndTheMapKey) {
  const std::uint64_t map_key = 0x0123456789abcdefULL;
  const auto full = context::siphash13_128("/index.html", 0, map_key);
  const auto h = context::slot_hashes("/index.html", map_key);
  // g is the upper half of h1, f1 its lower half and f2 the lower half of h2.
  EXPECT_EQ(h.g, static_cast<std::uint32_t>(full.h1 >> 32));
  EXPECT_EQ(h.f1, static_cast<std::uint32_t>(full.h1));
  EXPECT_EQ(h.f2, static_cast<std::uint32_t>(full.h2));
  // The product and sum wrap at 32 bits before the slot is taken: 3 * 2^32 is 0, not 5, mod 7.
  const context::SlotHashes big{0, 0xffffffffu, 0xffffffffu};
  // Here 2 * 0xffffffff + 0xffffffff + 3 makes exactly 3 * 2^32, which is 0 in 32 bits.
  EXPECT_EQ(context::displaced_slot(big, {2, 3}, 7), 0u);
  EXPECT_FALSE(context::slot_of("/index.html", map_key, {}, 5));
}

}  // namespace
