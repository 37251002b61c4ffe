#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/hex.h"

using namespace std::string_literals;

TEST(Hex, BothCasesOutAndEitherCaseIn) {
  const std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(base::to_hex(bytes), "000fa5ff");
  EXPECT_EQ(base::to_hex(bytes, base::HexCase::kUpper), "000FA5FF");
  EXPECT_EQ(base::to_hex("\x01\x7f"s), "017f");
  std::string out = "%";
  base::append_hex(out, 0x2f, base::HexCase::kUpper);
  EXPECT_EQ(out, "%2F");

  EXPECT_EQ(base::from_hex("000fA5Ff"), "\x00\x0f\xa5\xff"s);
  EXPECT_EQ(base::from_hex(""), "");
  for (const char* bad : {"0", "abc", "0g", "g0", " 0", "0x"}) EXPECT_FALSE(base::from_hex(bad).has_value()) << bad;
}

TEST(Base64, RoundTripsEveryLengthAndMatchesTheStandardVectors) {
  // RFC 4648, section 10.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00"s, "//4A"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(base::encode_base64(plain), coded);
    auto back = base::decode_base64(coded);
    ASSERT_TRUE(back.ok()) << coded;
    EXPECT_EQ(*back, plain);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t n = 0; n <= all.size(); n += 17)
    EXPECT_EQ(*base::decode_base64(base::encode_base64(all.substr(0, n))), all.substr(0, n)) << n;
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
  EXPECT_EQ(base::encode_base64(bytes), "AQIDBA==");
}

TEST(Base64, OnlyTrailingWhiteSpaceIsForgiven) {
  EXPECT_EQ(*base::decode_base64("Zm9v\r\n \t"), "foo");
  for (const char* bad : {"Zm9", "Zm9vY", "Zg", "Zg=", "Z===", "Zg==Zg==", "Zm=v", " Zm9v", "Zm 9v", "Zm9v\nZg==",
                          "Zh==", "Zm9=", "Zm-v", "Zm_v", "====", "Zm9v===="})
    EXPECT_FALSE(base::decode_base64(bad).ok()) << bad;
}
