// Every argument form against the values that break it, with the exact text the page receives.
#include <gtest/gtest.h>

#include <functional>

#include "app/commands/args.h"

using namespace app::commands;
using base::Json;

namespace {

// Decodes member "v" of `args` by `Form` as command "cmd"; "ok" or the error text.
template <class Form>
std::string judge(const Json& args) {
  // The command name and key are fixed, so both turn up word for word in each error text. The
  // decoded value is dropped here: only acceptance or the exact refusal is compared.
  auto r = decode<Form>("cmd", args, "v");
  return r ? "ok" : r.error();
}

// One row of the table. The std::function member lets judge instances for different forms sit in
// one array, since each has the same signature whatever type its form decodes to.
struct Case {
  const char* form;
  std::function<std::string(const Json&)> decode;
  Json args;
  std::string expected;  // "ok" or the text after "invalid args `v` for command `cmd`: "
};

}  // namespace

TEST(CommandArgs, EveryFormAnswersItsFaultsWithTheDispatcherText) {
  // An object without the key is not the same as a key holding null. Text refuses both, but with
  // different texts; TextOpt accepts both; AnyJson accepts null and still refuses absence.
  const Json none = Json::object();
  // Wraps a value as {"v": value}. A braced list such as v({1, 2, 3}) arrives as a sequence of
  // three.
  auto v = [](Json value) { return Json{{"v", std::move(value)}}; };
  // With the prefix added in the loop, the full text names the key and the command twice: "invalid
  // args `v` for command `cmd`: command cmd missing required key v".
  const std::string missing = "command cmd missing required key v";
  // The integer rows sit on the limits: u32 takes 4294967295 and refuses 4294967296, and i32 takes
  // -2147483648 and refuses one less. An integer out of range is an "invalid value", while the
  // wrong kind of JSON is an "invalid type". A whole number written as a float counts as the wrong
  // kind, so 1.0 is no index. The 1e2 row is parsed from text so that the exponent spelling itself
  // is tested; it is reported as `100.0`.
  const Case cases[] = {
      {"text", judge<form::Text>, v("a"), "ok"},
      {"text", judge<form::Text>, none, missing},
      {"text", judge<form::Text>, v(nullptr), "invalid type: null, expected a string"},
      {"text", judge<form::Text>, v(1), "invalid type: integer `1`, expected a string"},
      {"text?", judge<form::TextOpt>, none, "ok"},
      {"text?", judge<form::TextOpt>, v(nullptr), "ok"},
      {"text?", judge<form::TextOpt>, v(true), "invalid type: boolean `true`, expected a string"},
      {"flag", judge<form::Flag>, v(false), "ok"},
      {"flag", judge<form::Flag>, none, missing},
      {"flag", judge<form::Flag>, v("true"), "invalid type: string \"true\", expected a boolean"},
      {"flag?", judge<form::FlagOpt>, v(nullptr), "ok"},
      {"flag?", judge<form::FlagOpt>, v(0), "invalid type: integer `0`, expected a boolean"},
      {"number", judge<form::Number>, v(-2.5), "ok"},
      {"number", judge<form::Number>, v(3), "ok"},
      {"number", judge<form::Number>, none, missing},
      {"number", judge<form::Number>, v("1"), "invalid type: string \"1\", expected f64"},
      {"number?", judge<form::NumberOpt>, none, "ok"},
      {"number?", judge<form::NumberOpt>, v(Json::array()), "invalid type: sequence, expected f64"},
      {"index", judge<form::Index>, v(18446744073709551615ull), "ok"},
      {"index", judge<form::Index>, none, missing},
      {"index", judge<form::Index>, v(-1), "invalid value: integer `-1`, expected usize"},
      {"index", judge<form::Index>, v(1.5), "invalid type: floating point `1.5`, expected usize"},
      {"index", judge<form::Index>, v(1.0), "invalid type: floating point `1.0`, expected usize"},
      {"index", judge<form::Index>, Json::parse(R"({"v":1e2})"), "invalid type: floating point `100.0`, expected usize"},
      {"index", judge<form::Index>, v("1"), "invalid type: string \"1\", expected usize"},
      {"u32", judge<form::U32>, v(4294967295u), "ok"},
      {"u32", judge<form::U32>, v(4294967296ull), "invalid value: integer `4294967296`, expected u32"},
      {"u32", judge<form::U32>, v(-1), "invalid value: integer `-1`, expected u32"},
      {"i32", judge<form::I32>, v(-2147483648ll), "ok"},
      {"i32", judge<form::I32>, v(2147483648ll), "invalid value: integer `2147483648`, expected i32"},
      {"i32", judge<form::I32>, v(-2147483649ll), "invalid value: integer `-2147483649`, expected i32"},
      {"i32", judge<form::I32>, v(2.0), "invalid type: floating point `2.0`, expected i32"},
      {"text list", judge<form::TextList>, v(Json::array()), "ok"},
      {"text list", judge<form::TextList>, none, missing},
      {"text list", judge<form::TextList>, v("a"), "invalid type: string \"a\", expected a sequence"},
      {"text list", judge<form::TextList>, v({"a", 1}), "invalid type: integer `1`, expected a string"},
      {"rect", judge<form::Rect>, v({1, 2.5, 3, 4}), "ok"},
      {"rect", judge<form::Rect>, none, missing},
      {"rect", judge<form::Rect>, v({1, 2, 3}), "invalid length 3, expected an array of 4 numbers"},
      {"rect", judge<form::Rect>, v({1, 2, 3, "4"}), "invalid type: string \"4\", expected f64"},
      {"rect", judge<form::Rect>, v(Json::object()), "invalid type: map, expected an array of 4 numbers"},
      {"rect?", judge<form::RectOpt>, v(nullptr), "ok"},
      {"rect?", judge<form::RectOpt>, v({1, 2, 3, 4, 5}), "invalid length 5, expected an array of 4 numbers"},
      {"JSON", judge<form::AnyJson>, v(nullptr), "ok"},
      {"JSON", judge<form::AnyJson>, none, missing},
      {"JSON?", judge<form::JsonOpt>, none, "ok"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after one fails, and the form with the
  // dumped arguments tells which row it was.
  for (const auto& c : cases) {
    // Rows hold only the tail of an error, so the shared prefix is put on here; "ok" has none and
    // must stay as it is.
    const std::string want = c.expected == "ok" ? "ok" : "invalid args `v` for command `cmd`: " + c.expected;
    EXPECT_EQ(c.decode(c.args), want) << c.form << " " << c.args.dump();
  }
  // Arguments that are not an object are all missing.
  EXPECT_EQ(judge<form::Text>(Json::array()), "invalid args `v` for command `cmd`: " + missing);
}
