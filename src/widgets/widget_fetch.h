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

// What a card shows for a service it could not reach, for an answer larger than a card may read
// and for one that is not JSON; the page says them in the user's language.
inline constexpr std::string_view kOffline = "Sin conexión";
inline constexpr std::string_view kTooLarge = "Respuesta demasiado grande del servicio";
inline constexpr std::string_view kUnreadable = "Respuesta inesperada del servicio";

// Sends `req` and reads its answer as JSON (a repeated key keeps its last value): "HTTP <status>"
// for a status that is not a success, kTooLarge for an answer past the request's cap, kOffline
// when no answer came, kUnreadable for one that is not JSON. The client's own texts, which may
// name hosts and ports, are not passed on.
base::Result<Json> fetch_service_json(const net::Client& client, const net::Request& req);

struct FetchArgs {
  std::string url;
  std::optional<std::string> auth;    // the service key's header value, as given
  std::optional<std::string> header;  // its header name; Authorization when none
};

// The request for `args`, or "solo https" / "servicio no permitido: <host>" when the address may
// not be fetched. A user part of the host (which may be a key) is not repeated in the error. A
// key header that is not a valid header (its value holding a line break or a NUL, each named as
// such), or that names Host, Content-Length, Transfer-Encoding or Connection, is refused in the
// UI language.
base::Result<net::Request> widget_fetch_request(const FetchArgs& args);

// The body as JSON with every object's keys in ascending byte order; the errors of
// fetch_service_json.
base::Result<Json> widget_fetch(const net::Client& client, const FetchArgs& args);

}  // namespace widgets
