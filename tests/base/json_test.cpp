/*
 * Compares the JSON writer and reader with fixed texts and with Json's own dump and parse, which
 * serve as the reference. Numbers get the closest look, since an integer, an unsigned value and a
 * float may compare equal yet be written differently. The reader's added rules, on repeated keys
 * and on depth, are tested separately, and the duplicate check is switched off where the two
 * parsers are compared. The last test sends strings through the writer and then the reader.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using base::Json;

// The table holds both sides of the change of layout: 1234567890123456.0 has sixteen digits before
// the point and is written out, while 1e16 takes an exponent. Among small values 0.0001 is still
// plain and 1.5e-7 is not. A plain whole value keeps its ".0", so that it reads back as a float.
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
  // JSON has no spelling for NaN or infinity, so both become null and do not read back as numbers.
  EXPECT_EQ(base::format_double(std::nan("")), "null");
  EXPECT_EQ(base::format_double(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, KeepsDeclaredOrderInBothForms) {
  Json j;
  j["zeta"] = 1;
  j["alpha"] = Json::array({1.0, "x\"y", nullptr});
  j["mid"] = Json::object();
  // The tree holds a float here; it turns into null only when written.
  j["nan"] = std::nan("");
  EXPECT_EQ(base::to_json(j), R"({"zeta":1,"alpha":[1.0,"x\"y",null],"mid":{},"nan":null})");
  EXPECT_EQ(base::to_json_pretty(j),
            "{\n  \"zeta\": 1,\n  \"alpha\": [\n    1.0,\n    \"x\\\"y\",\n    null\n  ],\n  \"mid\": {},\n"
            "  \"nan\": null\n}");
}

TEST(JsonWriter, WritesWholeNumbersFlagsAndNullAsTheParserWritesThem) {
  // 0 and 0u are stored as different kinds, and the limits cover both ends of the signed range and
  // the top of the unsigned one.
  const Json values[] = {0, -1, 42, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                         0u, std::numeric_limits<std::uint64_t>::max(), true, false, nullptr};
  for (const auto& v : values) EXPECT_EQ(base::to_json(v), v.dump()) << v.dump();
  EXPECT_EQ(base::to_json(Json::array({-7, 18446744073709551615u, true, nullptr})), "[-7,18446744073709551615,true,null]");
}

TEST(JsonReader, RefusesDuplicatesAtAnyDepthAndKeepsNumberKinds) {
  // The outer object has no repeated key; the second "c" lies one level down, so a check of the
  // top level alone would miss it.
  auto dup = base::parse_json(R"({"a":1,"b":{"c":1,"c":2}})");
  ASSERT_FALSE(dup.ok());
  EXPECT_NE(dup.error().find("duplicate key `c`"), std::string::npos) << dup.error();

  auto lax = base::parse_json(R"({"a":1,"a":2})", {.refuse_duplicate_keys = false});
  ASSERT_TRUE(lax.ok());

  auto nums = base::parse_json(R"({"i":30,"f":30.0,"n":-2,"e":1e2})");
  ASSERT_TRUE(nums.ok()) << nums.error();
  EXPECT_TRUE(base::is_whole_number((*nums)["i"]));
  EXPECT_TRUE(base::is_whole_number((*nums)["n"]));
  // The spelling decides, not the value: 30.0 and 1e2 are whole amounts, but a point or an
  // exponent makes them floats.
  EXPECT_FALSE(base::is_whole_number((*nums)["f"]));
  EXPECT_FALSE(base::is_whole_number((*nums)["e"]));
  // Keys stay in file order.
  EXPECT_EQ(nums->begin().key(), "i");
}

TEST(JsonReader, ReportsBrokenText) {
  // The fourth text is a complete object behind a UTF-8 byte order mark, which is refused as well.
  for (const char* bad : {"", "{", R"({"a":})", "\xEF\xBB\xBF{}", "{} x", "[1,]"}) {
    auto r = base::parse_json(bad);
    EXPECT_FALSE(r.ok()) << bad;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().empty());
    }
  }
}

namespace {

// The kind of every value of a tree, which == does not compare (5 equals 5.0 and 5u).
std::string kinds(const Json& j) {
  std::string out = j.type_name();
  // type_name() says "number" for all numeric kinds, so the two integer kinds get names of their
  // own and "number" is left for floats. is_number_integer() is also true for unsigned values,
  // hence the second condition below.
  if (j.is_number_unsigned()) out = "unsigned";
  if (j.is_number_integer() && !j.is_number_unsigned()) out = "integer";
  // Children are added recursively, each followed by a comma: [1,-1] gives
  // "array(unsigned,integer,)".
  if (j.is_structured()) {
    out += "(";
    for (const auto& v : j) out += kinds(v) + ",";
    out += ")";
  }
  return out;
}

}  // namespace

TEST(JsonReader, ReadsWhatTheParserReadsAndRefusesWhatItRefuses) {
  // The long whole numbers sit on the edges of 64 bits: 18446744073709551615 still fits unsigned,
  // one more does not, and likewise one below -9223372036854775808 does not fit signed. The reader
  // must then choose the same kind as Json::parse.
  const char* good[] = {
      R"({"a":[1,-1,0,-0,1.5,-0.0,1e2,1E-2,2.5e+3,0.1]})",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
      "123456789012345678901234567890", "1e-400", "5e-324", "-1.7976931348623157e308",
      R"("plain")", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u00e9\u20AC\ud83d\ude00\u0000\u001f")",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"",
      " \t\r\n[ true , false , null ] \n", R"({"a":{"b":{"c":[[],{}]}},"k":"v","":{}})",
      R"({"a":1,"b":2,"a":{"x":[2]}})", R"([{"a":"x"},{"a":"y","b":"z"}])",
  };
  for (const char* text : good) {
    // Json::parse accepts a repeated key, so the check is off; with it on, the text that has "a"
    // twice would be refused.
    auto ours = base::parse_json(text, {.refuse_duplicate_keys = false});
    ASSERT_TRUE(ours.ok()) << text << ": " << ours.error();
    const Json theirs = Json::parse(text);
    EXPECT_EQ(*ours, theirs) << text;
    EXPECT_EQ(kinds(*ours), kinds(theirs)) << text;
    EXPECT_EQ(base::to_json(*ours), base::to_json(theirs)) << text;  // key order too
  }
  // The raw byte cases are an overlong form, an encoded surrogate, a code point above U+10FFFF, a
  // sequence cut short and a byte that UTF-8 never uses.
  const char* bad[] = {
      "[1,]", R"({"a" 1})", "01", "1.", ".5", "-", "1e", "+1", "1e400", "-1e400", "[1 2]", R"({"a":1,})", "tru",
      "nul", "[", "]", "{\"a\"}", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
      "\"\x01\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\"\xFF\"",
      "\"unterminated", "[1] [2]", "{'a':1}",
  };
  for (const char* text : bad) {
    auto r = base::parse_json(text, {.refuse_duplicate_keys = false});
    ASSERT_FALSE(r.ok()) << text;
    // rfind with position 0 asks whether the text starts with "parse error". The other form is for
    // numbers such as 1e400, which are spelled correctly but too large for a double.
    EXPECT_TRUE(r.error().rfind("parse error", 0) == 0 || r.error().find("overflow") != std::string::npos) << r.error();
  }
}

TEST(JsonReader, RefusesTextNestedTooDeepWithoutDescending) {
  const auto nested = [](std::size_t depth, char open, char close) {
    // A depth of 2 gives "[[]]".
    return std::string(depth, open) + std::string(depth, close);
  };
  EXPECT_TRUE(base::parse_json(nested(127, '[', ']')).ok());
  // 128 is the first depth refused. At 100000, a parser that called itself for each level could
  // run out of stack instead of returning an error.
  for (const std::string& text : {nested(128, '[', ']'), nested(100000, '[', ']'),
                                  "{\"a\":" + nested(100000, '[', ']') + "}"}) {
    auto r = base::parse_json(text, {.refuse_duplicate_keys = false});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "nested more than 127 levels deep");
  }
}

TEST(JsonWriter, EscapesStringsAsTheParserWritesThem) {
  // Two texts carry an explicit length; for "nul\0in" it is needed, because a plain C string would
  // end at the zero byte.
  const std::string texts[] = {
      "plain", "q\"b\\s/", std::string("\b\f\n\r\t\x01\x1f\x7f", 8), std::string("nul\0in", 6),
      "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "bad \xFF end", "cut \xC3", "\xED\xA0\x80 surrogate", "",
  };
  for (const auto& s : texts)
    EXPECT_EQ(base::to_json(Json(s)), Json(s).dump(-1, ' ', false, Json::error_handler_t::replace)) << s;
}

TEST(JsonText, ABytePastThePlainRunIsSeenWhereverItFallsInALongString) {
  // The writer and the reader skip plain text many bytes at a time; each byte they must stop at
  // is put at every place of the first 40, across the widths they skip by.
  const std::string stops[] = {"\"", "\\", "\x01", "\x1f", std::string(1, '\0'), "\xC3\xA9", "\xFF", "\x80"};
  for (const auto& stop : stops)
    for (std::size_t at = 0; at < 40; ++at) {
      // At the last place, 39, nine plain letters still follow, so the stop is never the end of
      // the string.
      std::string s(48, 'a');
      s.insert(at, stop);
      const std::string text = base::to_json(Json(s));
      ASSERT_EQ(text, Json(s).dump(-1, ' ', false, Json::error_handler_t::replace)) << at;
      const auto back = base::parse_json(text);
      ASSERT_TRUE(back.ok()) << at << ": " << back.error();
      // These two bytes are not UTF-8 on their own; the writer replaces them, so the string read
      // back differs from s.
      if (stop != "\xFF" && stop != "\x80") {
        EXPECT_EQ(back->get<std::string>(), s) << at;
      }
      // Here the bytes go in without the writer: a bare quote ends the string early, and a
      // backslash makes the unknown escape \a.
      const auto raw = base::parse_json("\"" + s + "\"");
      EXPECT_EQ(raw.ok(), stop == "\xC3\xA9") << "only the well-formed letter may stand unescaped, at " << at;
    }
}
