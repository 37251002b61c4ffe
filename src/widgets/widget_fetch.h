// The desktop widgets' data fetch: an HTTPS GET to one of the data services widgets show, and
// its JSON body. No other machine can be reached through it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "net/https_client.h"

namespace widgets {

using base::Json;

// The services' API hosts, compared byte for byte with the host of an address.
inline constexpr std::array<std::string_view, 16> kWidgetHosts = {
    "api.binance.com",   "api.coinbase.com",   "api.stripe.com",    "api.polar.sh",
    "api.lemonsqueezy.com", "api.paddle.com",  "api.gumroad.com",   "api.deepseek.com",
    "api.github.com",    "api.linear.app",     "api.resend.com",    "plausible.io",
    "api.frankfurter.app", "query1.finance.yahoo.com", "api.open-meteo.com", "geocoding-api.open-meteo.com",
};

struct FetchArgs {
  std::string url;
  std::optional<std::string> auth;    // the service key's header value, as given
  std::optional<std::string> header;  // its header name; Authorization when none
};

// The request for `args`, or "solo https" / "servicio no permitido: <host>" when the address may
// not be fetched. A user part of the host (which may be a key) is not repeated in the error.
base::Result<net::Request> widget_fetch_request(const FetchArgs& args);

// The body as JSON with every object's keys in ascending byte order; "HTTP <status>" for an
// answer that is not a success, the client's and the reader's texts otherwise.
base::Result<Json> widget_fetch(const net::Client& client, const FetchArgs& args);

}  // namespace widgets
