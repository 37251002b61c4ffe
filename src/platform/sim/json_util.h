// JSON forms shared by the snapshot, the journal, the control API and the peer protocol.
//
// Handles are written as decimal strings: they carry a pid in their upper 32 bits and can pass
// 2^53, where a JavaScript number would round them. Readers take a string or an integer.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "platform/types.h"

namespace sim {

base::Json hwnd_json(platform::Hwnd h);
base::Result<platform::Hwnd> hwnd_from_json(const base::Json& j);

base::Json rect_json(const platform::Rect& r);
// {left, top, right, bottom} or {x, y, width, height}.
base::Result<platform::Rect> rect_from_json(const base::Json& j);

// Typed field readers for objects; errors name the field.
base::Result<std::string> get_string(const base::Json& obj, const char* key);
base::Result<long long> get_int(const base::Json& obj, const char* key);
base::Result<bool> get_bool_or(const base::Json& obj, const char* key, bool fallback);
base::Result<std::optional<std::string>> get_opt_string(const base::Json& obj, const char* key);

// The reply of a control operation: {} or its error.
base::Result<base::Json> empty_or_error(const base::Status& s);

}  // namespace sim
