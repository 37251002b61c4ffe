/*
 * Builds the widgets' request, sends it and turns the answer into JSON with sorted keys.
 * widget_fetch first has widget_fetch_request check the address and the optional key header, and
 * only a request that passed both goes on to fetch_service_json, so a refusal costs no network
 * traffic. The first step that fails ends the fetch with its text. Nothing is kept between calls.
 */
#include "widgets/widget_fetch.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "state/lang.h"

namespace widgets {
namespace {

constexpr std::string_view kScheme = "https://";
// 4 * 1048576 = 4194304 bytes, the cap put on each widget request.
constexpr std::uint64_t kMaxAnswer = 4u << 20;

// Headers that say where the request goes and how it is framed: the client writes them, a page
// never does.
constexpr std::array<std::string_view, 4> kClientHeaders = {"host", "content-length", "transfer-encoding", "connection"};

constexpr state::TextTriple kBadHeaderName{"The key's header name isn't valid",
                                           "El nombre de la cabecera de la clave no es válido",
                                           "Le nom de l'en-tête de la clé n'est pas valide"};
constexpr state::TextTriple kClientHeader{"A widget can't set the header {name}", "Un widget no puede fijar la cabecera {name}",
                                          "Un widget ne peut pas définir l'en-tête {name}"};
constexpr state::TextTriple kBrokenKey{"The key for the header {name} holds a line break",
                                       "La clave de la cabecera {name} tiene un salto de línea",
                                       "La clé de l'en-tête {name} contient un saut de ligne"};
constexpr state::TextTriple kNulInKey{"The key for the header {name} holds a NUL character",
                                      "La clave de la cabecera {name} tiene un carácter NUL",
                                      "La clé de l'en-tête {name} contient un caractère NUL"};

// Given both ends of both ranges, std::equal also compares the lengths, so "host" does not match
// "hostname". The bytes are taken as unsigned because std::tolower is undefined for the negative
// values a plain char can hold.
bool same_ascii_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The key's header as the page gave it, refused before anything is sent when it could add a
// header line of its own or override one the client writes. The key is part of no error.
base::Status check_key_header(const std::string& name, const std::string& value) {
  // The name is checked before the other tests because their texts quote it; this text does not.
  if (!net::valid_header_name(name)) return state::text_error(kBadHeaderName);
  for (const auto reserved : kClientHeaders)
    if (same_ascii_ignoring_case(name, reserved)) return base::err(state::pick_text(kClientHeader, {{"name", name}}));
  if (!net::valid_header_value(value))
    return base::err(state::pick_text(net::header_value_has_nul(value) ? kNulInKey : kBrokenKey, {{"name", name}}));
  return {};
}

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
  // With neither "/" nor "?" the whole rest is the host. A port or a user part stays in it, so
  // "api.github.com:8443" matches no entry of the list.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?"));
  if (std::find(kWidgetHosts.begin(), kWidgetHosts.end(), host) == kWidgetHosts.end())
    return base::err("servicio no permitido: " + shown_host(host));

  net::Request req;
  req.url = args.url;
  req.total_timeout = std::chrono::seconds(12);
  req.max_bytes = kMaxAnswer;
  // Without a key, or with an empty one, no header is added and args.header is not even checked.
  if (args.auth && !args.auth->empty()) {
    std::string name = args.header.value_or("Authorization");
    QB_TRY_OK(check_key_header(name, *args.auth));
    req.headers.push_back({std::move(name), *args.auth});
  }
  return req;
}

base::Result<Json> fetch_service_json(const net::Client& client, const net::Request& req) {
  // Stays kOther unless the client sets it, and kOther ends as kOffline below.
  net::Failure kind = net::Failure::kOther;
  auto res = client.send(req, &kind);
  if (!res) {
    if (kind == net::Failure::kStatus) return base::err(res.error());
    return base::err(std::string(kind == net::Failure::kTooLarge ? kTooLarge : kOffline));
  }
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
