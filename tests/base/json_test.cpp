#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using base::Json;

TEST(JsonWriter, FloatsAreShortestRoundTripInOneLayout) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},         {100.0, "100.0"},        {12.5, "12.5"},         {-3.0, "-3.0"},
      {0.0, "0.0"},         {1e21, "1e21"},          {1.5e-7, "1.5e-7"},     {0.0001, "0.0001"},
      {123456789012345680.0, "1.2345678901234568e17"}, {1e16, "1e16"},  {1234567890123456.0, "1234567890123456.0"},
      {0.30000000000000004, "0.30000000000000004"},    {5e-324, "5e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::format_double(c.v), c.text) << c.v;
    // Every form reads back to the same double.
    auto back = base::parse_json(c.text);
    ASSERT_TRUE(back.ok()) << c.text;
    EXPECT_EQ(back->get<double>(), c.v) << c.text;
  }
  EXPECT_EQ(base::format_double(std::nan("")), "null");
  EXPECT_EQ(base::format_double(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, KeepsDeclaredOrderInBothForms) {
  Json j;
  j["zeta"] = 1;
  j["alpha"] = Json::array({1.0, "x\"y", nullptr});
  j["mid"] = Json::object();
  j["nan"] = std::nan("");
  EXPECT_EQ(base::to_json(j), R"({"zeta":1,"alpha":[1.0,"x\"y",null],"mid":{},"nan":null})");
  EXPECT_EQ(base::to_json_pretty(j),
            "{\n  \"zeta\": 1,\n  \"alpha\": [\n    1.0,\n    \"x\\\"y\",\n    null\n  ],\n  \"mid\": {},\n"
            "  \"nan\": null\n}");
}

TEST(JsonReader, RefusesDuplicatesAtAnyDepthAndKeepsNumberKinds) {
  auto dup = base::parse_json(R"({"a":1,"b":{"c":1,"c":2}})");
  ASSERT_FALSE(dup.ok());
  EXPECT_NE(dup.error().find("duplicate key `c`"), std::string::npos) << dup.error();

  auto lax = base::parse_json(R"({"a":1,"a":2})", {.refuse_duplicate_keys = false});
  ASSERT_TRUE(lax.ok());

  auto nums = base::parse_json(R"({"i":30,"f":30.0,"n":-2,"e":1e2})");
  ASSERT_TRUE(nums.ok()) << nums.error();
  EXPECT_TRUE(base::is_whole_number((*nums)["i"]));
  EXPECT_TRUE(base::is_whole_number((*nums)["n"]));
  EXPECT_FALSE(base::is_whole_number((*nums)["f"]));
  EXPECT_FALSE(base::is_whole_number((*nums)["e"]));
  // Keys stay in file order.
  EXPECT_EQ(nums->begin().key(), "i");
}

TEST(JsonReader, ReportsBrokenText) {
  for (const char* bad : {"", "{", R"({"a":})", "\xEF\xBB\xBF{}", "{} x", "[1,]"}) {
    auto r = base::parse_json(bad);
    EXPECT_FALSE(r.ok()) << bad;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().empty());
    }
  }
}
