#include "shell/web/call_frame.h"

#include <optional>

#include "base/json_scan.h"

namespace shell::web {
namespace {

using namespace std::string_view_literals;

// Keys given twice in a message are taken as the reader finds them, the last one winning.
base::ReadOptions message_read() { return {.refuse_duplicate_keys = false}; }

// A call as the page object writes it, {"t":"call","id":7,"cmd":"name","args":{…}}, read without
// building the envelope: only the arguments go through the reader. Anything else is left to
// read_any, which names the fault.
std::optional<PageCall> read_plain(std::string_view m) {
  constexpr auto kHead = R"({"t":"call","id":)"sv;
  if (!m.starts_with(kHead) || !m.ends_with('}')) return std::nullopt;
  std::size_t p = kHead.size(), digits = 0;
  while (p + digits < m.size() && m[p + digits] >= '0' && m[p + digits] <= '9') ++digits;
  // Up to 15 digits, without a leading zero: a whole number whichever way it is read.
  if (digits == 0 || digits > 15 || (digits > 1 && m[p] == '0')) return std::nullopt;
  std::uint64_t id = 0;
  for (std::size_t i = 0; i < digits; ++i) id = id * 10 + static_cast<std::uint64_t>(m[p + i] - '0');
  p += digits;
  if (m.substr(p, 8) != R"(,"cmd":")"sv) return std::nullopt;
  p += 8;
  const std::size_t name = base::detail::plain_run(m.data() + p, m.data() + m.size());
  if (name == 0 || m.substr(p + name, 9) != R"(",)" R"("args":)"sv) return std::nullopt;
  const std::string_view command = m.substr(p, name);
  p += name + 9;
  // The arguments are one level below the envelope; text the quick reader gives up on is read
  // whole by read_any.
  auto args = base::detail::scan_json(m.substr(p, m.size() - 1 - p), message_read().max_depth - 1, false);
  if (!args || !args->is_object()) return std::nullopt;
  return PageCall{Json(id), std::string(command), std::move(*args)};
}

std::variant<PageCall, std::string> read_any(std::string_view message) {
  auto parsed = base::parse_json(message, message_read());
  if (!parsed) return base::to_json(Json{{"t", "error"}, {"error", "malformed message: " + parsed.error()}});
  Json& j = *parsed;
  if (!j.is_object()) return std::string(R"({"t":"error","error":"malformed message: not a JSON object"})");
  // The envelope's members in one pass over the object.
  const Json *id = nullptr, *kind = nullptr;
  Json *cmd = nullptr, *given_args = nullptr;
  for (auto& [key, value] : j.get_ref<Json::object_t&>()) {
    if (key == "id"sv) id = &value;
    else if (key == "t"sv) kind = &value;
    else if (key == "cmd"sv) cmd = &value;
    else if (key == "args"sv) given_args = &value;
  }
  if (!id || !id->is_number_integer())
    return std::string(R"({"t":"error","error":"malformed message: a call needs a whole-number id"})");
  auto fail = [&](std::string_view why) { return reply_frame(*id, false, Json(why)); };
  if (!kind || !kind->is_string() || kind->get_ref<const std::string&>() != "call"sv)
    return fail("malformed message: unknown kind");
  if (!cmd || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
    return fail("malformed message: a call needs a command name");
  Json args = given_args ? std::move(*given_args) : Json::object();
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) return fail("malformed message: the arguments must be an object");
  return PageCall{*id, std::move(cmd->get_ref<std::string&>()), std::move(args)};
}

}  // namespace

std::variant<PageCall, std::string> read_call(std::string_view message) {
  if (auto plain = read_plain(message)) return std::move(*plain);
  return read_any(message);
}

std::string reply_frame(const Json& id, bool ok, const Json& value) {
  std::string text;
  text.reserve(128);  // a small reply in one allocation
  text = R"({"t":"reply","id":)";
  base::append_json(text, id);
  text += ok ? R"(,"ok":true,"value":)" : R"(,"ok":false,"error":)";
  base::append_json(text, value);
  text += '}';
  return text;
}

}  // namespace shell::web
