/*
 * Checks how a page's message becomes either a call or the frame that refuses it, and how reply
 * frames are written. A helper flattens both outcomes of read_call to one string, so a single
 * table can hold them side by side. Broken JSON, too deep nesting or an unusable id is answered by
 * an error frame without an id, while other faults are answered by a reply to that id.
 */
#include "shell/web/call_frame.h"

#include <gtest/gtest.h>

using namespace shell::web;

namespace {

// The call a message carries as "id command args", or the frame answering it.
std::string read(const std::string& message) {
  auto r = read_call(message);
  // A string in the result is the finished answer to send back, and no call is to be made.
  if (auto* answer = std::get_if<std::string>(&r)) return *answer;
  const auto& c = std::get<PageCall>(r);
  // The letter shows whether the id is held as unsigned or signed, which its printed digits alone
  // would not tell.
  return base::to_json(c.id) + (c.id.is_number_unsigned() ? "u " : "s ") + c.command + " " + base::to_json(c.args);
}

// Spelled out by hand, so the order of members and the exact wording are compared too.
std::string refused(int id, const std::string& why) {
  return R"({"t":"reply","id":)" + std::to_string(id) + R"(,"ok":false,"error":"malformed message: )" + why + "\"}";
}

// Two levels give "[[]]".
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

}  // namespace

// Calls as the page object writes them and every other spelling of an envelope read alike.
TEST(CallFrame, EveryEnvelopeReadsAsTheGeneralReaderReadsIt) {
  // The 20-digit id fits an unsigned 64-bit number, the 24-digit one does not and is refused, not
  // rounded. For depth, the envelope and the arguments object are two levels, so 125 arrays reach
  // 127 and 126 go over.
  struct Case {
    std::string message, read;
  } cases[] = {
      {R"({"t":"call","id":7,"cmd":"echo","args":{"i":1}})", R"(7u echo {"i":1})"},
      {R"({"t":"call","id":0,"cmd":"echo","args":{}})", "0u echo {}"},
      {R"({"args":{"i":1},"cmd":"echo","id":7,"t":"call"})", R"(7u echo {"i":1})"},
      {R"({"t":"call","id":7,"cmd":"ec\u0068o","args":{ "i" : 1 } })", R"(7u echo {"i":1})"},
      {R"({"t":"call","id":-3,"cmd":"echo","args":{}})", "-3s echo {}"},
      {R"({"t":"call","id":12345678901234567890,"cmd":"echo","args":{}})", "12345678901234567890u echo {}"},
      {R"({"t":"call","id":7,"cmd":"echo","args":null})", "7u echo {}"},
      {R"({"t":"call","id":7,"cmd":"echo"})", "7u echo {}"},
      // Members after the arguments, and arguments given twice: the last ones count.
      {R"({"t":"call","id":7,"cmd":"echo","args":{"a":1},"x":2})", R"(7u echo {"a":1})"},
      {R"({"t":"call","id":7,"cmd":"echo","args":{"a":1},"args":{"b":2}})", R"(7u echo {"b":2})"},
      {R"({"t":"call","id":7,"cmd":"echo","args":{"a":1,"a":2}})", R"(7u echo {"a":2})"},
      {R"({"t":"call","id":07,"cmd":"echo","args":{}})", "~"},
      {R"({"t":"call","id":7,"cmd":"echo","args":{}}})", "~"},
      {R"({"t":"call","id":7,"cmd":"echo","args":{})", "~"},
      {R"({"t":"call","id":1e3,"cmd":"echo","args":{}})", "~whole-number id"},
      {R"({"t":"call","id":123456789012345678901234,"cmd":"echo","args":{}})", "~whole-number id"},
      {R"({"t":"call","id":7,"cmd":"","args":{}})", refused(7, "a call needs a command name")},
      {R"({"t":"call","id":7,"cmd":"echo","args":[1]})", refused(7, "the arguments must be an object")},
      {R"({"t":"call","id":7,"cmd":"echo","args":5})", refused(7, "the arguments must be an object")},
      {R"({"t":"event","id":7,"cmd":"echo","args":{}})", refused(7, "unknown kind")},
      // The envelope is a level: arguments nested 126 deep are the most a message holds.
      {R"({"t":"call","id":7,"cmd":"echo","args":{"a":)" + nested(125) + "}}", "7u echo {\"a\":" + nested(125) + "}"},
      {R"({"t":"call","id":7,"cmd":"echo","args":{"a":)" + nested(126) + "}}",
       R"({"t":"error","error":"malformed message: nested more than 127 levels deep"})"},
  };
  // "~text": a malformed message, answered with an error frame that says `text`.
  for (const auto& c : cases) {
    const std::string got = read(c.message);
    // A bare "~" leaves nothing to search for, so it accepts any malformed-message error.
    if (c.read.starts_with('~'))
      EXPECT_TRUE(got.starts_with(R"({"t":"error","error":"malformed message: )") &&
                  got.find(c.read.substr(1)) != std::string::npos)
          << c.message << " -> " << got;
    else
      EXPECT_EQ(got, c.read) << c.message;
  }
}

TEST(CallFrame, RepliesCarryTheIdAsGiven) {
  EXPECT_EQ(reply_frame(base::Json(7u), true, base::Json{{"a", 1}}),
            R"({"t":"reply","id":7,"ok":true,"value":{"a":1}})");
  // The same payload argument goes under "error" when the call failed and under "value" when it
  // succeeded.
  EXPECT_EQ(reply_frame(base::Json(-3), false, base::Json("no")), R"({"t":"reply","id":-3,"ok":false,"error":"no"})");
  // A long value has to come through whole, with nothing cut off at a buffer's end.
  const std::string big(100000, 'x');
  EXPECT_EQ(reply_frame(base::Json(1u), true, base::Json(big)),
            R"({"t":"reply","id":1,"ok":true,"value":")" + big + "\"}");
}
