// The AI subscription's usage for its desktop widget: the login the user's AI coding tool keeps
// in the profile, sent to the usage service, and the two usage windows of its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "net/https_client.h"

namespace widgets {

using base::Json;

inline constexpr const char* kUsageHost = "api.anthropic.com";

// An environment variable of the user, none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// {five, sub, week}. Errors: "no_login", "expired" (nothing sent), a login file past its size
// limit in the UI language (left unread and untouched), and those of fetch_service_json
// (widget_fetch.h). The token goes only to the usage host, in its header; it is part of no error.
// `now_ms` is the time in milliseconds since 1970.
base::Result<Json> claude_usage(const net::Client& client, const EnvLookup& env, std::int64_t now_ms);

}  // namespace widgets
