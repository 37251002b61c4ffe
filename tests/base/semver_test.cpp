/*
 * Checks that version texts are split into numbers, pre-release parts and build parts, and that
 * comparing two versions gives the right sign.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

TEST(SemVer, ParsesTheFullGrammarAndRefusesTheRest) {
  auto v = base::parse_semver("0.9.0");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, (base::SemVer{0, 9, 0, {}, {}}));
  auto full = base::parse_semver("1.2.3-rc.1+build.7");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->pre, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(full->build, (std::vector<std::string>{"build", "7"}));
  EXPECT_EQ(full->to_string(), "1.2.3-rc.1+build.7");
  // Leading zeros are refused in the main numbers and in numeric pre-release parts, as are empty
  // parts, a prefix and blanks.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "v1.2.3", "1.2.3-a..b", " 1.2.3"})
    EXPECT_FALSE(base::parse_semver(bad).ok()) << bad;
}

TEST(SemVer, PrecedenceFollowsTheStandard) {
  // Each version comes before the next.
  const char* order[] = {"0.9.0",      "0.9.1",      "0.10.0-alpha", "0.10.0-alpha.1", "0.10.0-alpha.beta",
                         "0.10.0-beta", "0.10.0-beta.2", "0.10.0-beta.11", "0.10.0-rc.1", "0.10.0", "1.0.0"};
  // Neighbours are compared both ways round. Numeric parts count as numbers, so beta.2 comes
  // before beta.11, and a release follows its own pre-releases.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    auto a = *base::parse_semver(order[i]), b = *base::parse_semver(order[i + 1]);
    EXPECT_LT(base::compare_semver(a, b), 0) << order[i] << " < " << order[i + 1];
    EXPECT_GT(base::compare_semver(b, a), 0);
  }
  // Build parts carry no weight in the comparison.
  EXPECT_EQ(base::compare_semver(*base::parse_semver("1.0.0+a"), *base::parse_semver("1.0.0+b")), 0);
}
