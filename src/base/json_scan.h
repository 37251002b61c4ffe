// The quick way through JSON text of the strict reader and the writer: text is taken in runs of
// plain characters rather than character by character. It only handles what is plainly valid:
// on anything else it gives up, and the parser reads the text and names the fault.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/json.h"

namespace base::detail {

// Reads `text` as one JSON value nested at most `max_depth` levels: positive integers become
// unsigned, negative ones signed, those out of range and the rest floats, as the parser makes
// them. A key given twice gives up when `refuse_duplicates`, else the last value wins in the
// place of the first. Nothing when the text is not plainly valid JSON or breaks these rules.
std::optional<Json> scan_json(std::string_view text, std::size_t max_depth, bool refuse_duplicates);

// A character that stands for itself inside a JSON string: printable ASCII but '"' and '\'.
inline bool plain_in_string(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// How many bytes from `p` stand for themselves inside a JSON string: eight at a time while a
// word holds no control byte, quote, backslash or byte from 0x80 up, then one at a time.
std::size_t plain_run(const char* p, const char* end);

// The length of the well-formed UTF-8 sequence at `p` (a byte from 0x80 up), or 0.
std::size_t utf8_sequence(const char* p, const char* end);

}  // namespace base::detail
