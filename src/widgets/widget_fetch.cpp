#include "widgets/widget_fetch.h"

#include <algorithm>
#include <chrono>

namespace widgets {
namespace {

constexpr std::string_view kScheme = "https://";
constexpr std::uint64_t kMaxAnswer = 4u << 20;

// The host as the error may name it: a user part before "@" is left out.
std::string shown_host(std::string_view host) {
  const auto at = host.rfind('@');
  if (at == std::string_view::npos) return std::string(host);
  return "…@" + std::string(host.substr(at + 1));
}

}  // namespace

base::Result<net::Request> widget_fetch_request(const FetchArgs& args) {
  std::string_view url = args.url;
  if (url.substr(0, kScheme.size()) != kScheme) return base::err("solo https");
  const std::string_view rest = url.substr(kScheme.size());
  const std::string_view host = rest.substr(0, rest.find_first_of("/?"));
  if (std::find(kWidgetHosts.begin(), kWidgetHosts.end(), host) == kWidgetHosts.end())
    return base::err("servicio no permitido: " + shown_host(host));

  net::Request req;
  req.url = args.url;
  req.total_timeout = std::chrono::seconds(12);
  req.max_bytes = kMaxAnswer;
  if (args.auth && !args.auth->empty()) req.headers.push_back({args.header.value_or("Authorization"), *args.auth});
  return req;
}

base::Result<Json> fetch_service_json(const net::Client& client, const net::Request& req) {
  auto res = client.send(req);
  if (!res) return base::err(res.error().starts_with("HTTP ") ? res.error() : std::string(kOffline));
  base::ReadOptions opts;
  opts.refuse_duplicate_keys = false;
  auto body = base::parse_json(res->body, opts);
  if (!body) return base::err(std::string(kUnreadable));
  return std::move(*body);
}

base::Result<Json> widget_fetch(const net::Client& client, const FetchArgs& args) {
  QB_TRY(req, widget_fetch_request(args));
  QB_TRY(body, fetch_service_json(client, *req));
  return base::sorted_keys(*body);
}

}  // namespace widgets
