// The island's live feeds, each the body of one of its threads: weather, connected devices, the
// notification mirror, and media with power. Each runs until `stop` is requested.
#pragma once

#include <stop_token>

#include "isla/env.h"

namespace isla {

void weather_feed(const Env& env, std::stop_token stop);
void device_feed(const Env& env, std::stop_token stop);
void mirror_feed(const Env& env, std::stop_token stop);
// Also the one that consumes IslaState::media_resend.
void media_feed(const Env& env, std::stop_token stop);

}  // namespace isla
