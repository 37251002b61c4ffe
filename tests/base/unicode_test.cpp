#include "base/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Repair, EachMaximalIllFormedRunBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
    bool valid;
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xAC", "caf\xC3\xA9 \xF0\x9F\x8E\xAC", true},
      {"a\xFF" "b", "a" + r + "b", false},
      {"\xE2\x82", r, false},                     // a cut-off sequence is one run
      {"\xE2\x82" "x", r + "x", false},
      {"\xF0\x80\x80", r + r + r, false},         // overlong: no valid prefix at all
      {"\xED\xA0\x80", r + r + r, false},         // a surrogate
      {"\xC0\xAF", r + r, false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(base::is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_TRUE(base::is_valid_utf8(base::utf8_lossy(c.in)));
  }
}

TEST(LowerCase, OnlyLettersChangeAndBytesThatAreNotUtf8StayAsTheyAre) {
  const std::pair<std::string, std::string> cases[] = {
      {"Report-2026.PDF", "report-2026.pdf"},
      {"@AZ[`az{", "@az[`az{"},  // the neighbours of the letters stay
      {"\xC3\x89T\xC3\x89 2026", "\xC3\xA9t\xC3\xA9 2026"},  // ÉTÉ
      {"\xC4\xB0", "i\xCC\x87"},                        // İ: i and a combining dot
      {"A\xFF" "B\xE2\x82", "a\xFF" "b\xE2\x82"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base::to_lower_full(in), out) << in;
}

}  // namespace
