// The argument forms of page calls and their decoding, with the error texts pages receive: the
// command dispatcher and the shell's own operations both judge their arguments here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace base {

// [x, y, w, h] in CSS pixels of the reporting window.
struct HitRect {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const HitRect&, const HitRect&) = default;
};

// One form per row of the argument-form table; `type` is what the handler receives.
namespace form {
struct Text { using type = std::string; static constexpr std::string_view name = "text"; };
struct TextOpt { using type = std::optional<std::string>; static constexpr std::string_view name = "text?"; };
struct Flag { using type = bool; static constexpr std::string_view name = "flag"; };
struct FlagOpt { using type = std::optional<bool>; static constexpr std::string_view name = "flag?"; };
struct Number { using type = double; static constexpr std::string_view name = "number"; };
struct NumberOpt { using type = std::optional<double>; static constexpr std::string_view name = "number?"; };
struct Index { using type = std::uint64_t; static constexpr std::string_view name = "index"; };
struct U32 { using type = std::uint32_t; static constexpr std::string_view name = "u32"; };
struct I32 { using type = std::int32_t; static constexpr std::string_view name = "i32"; };
struct TextList { using type = std::vector<std::string>; static constexpr std::string_view name = "text list"; };
struct Rect { using type = HitRect; static constexpr std::string_view name = "rect"; };
struct RectOpt { using type = std::optional<HitRect>; static constexpr std::string_view name = "rect?"; };
struct AnyJson { using type = Json; static constexpr std::string_view name = "JSON"; };
struct JsonOpt { using type = Json; static constexpr std::string_view name = "JSON?"; };  // null when left out
struct U32List { using type = std::vector<std::uint32_t>; static constexpr std::string_view name = "u32 list"; };
}  // namespace form

// Decodes `args[key]` by `Form`. Errors read
// "invalid args `{key}` for command `{command}`: {reason}".
template <class Form>
Result<typename Form::type> decode(std::string_view command, const Json& args, std::string_view key);

// The same error for an argument a handler reads by its own rules.
Error arg_error(std::string_view command, std::string_view key, const std::string& reason);
// The reason of such an error for a value of the wrong type: "invalid type: integer `5`, expected a map".
std::string type_mismatch(const Json& v, std::string_view expected);

// An optional argument with the same errors, `fallback` when it is left out or null.
Result<std::string> text_or(std::string_view command, const Json& args, std::string_view key, std::string fallback = {});
Result<bool> flag_or(std::string_view command, const Json& args, std::string_view key, bool fallback);
Result<double> number_or(std::string_view command, const Json& args, std::string_view key, double fallback);
// A list of texts, empty when it is left out or null.
Result<std::vector<std::string>> texts_or_none(std::string_view command, const Json& args, std::string_view key);

}  // namespace base
