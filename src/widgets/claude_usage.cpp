/*
 * Fetches the user's subscription usage with the OAuth login that Claude Code keeps under the home
 * folder. The home folder is looked up first, then the login file is read and checked, and only a
 * login not known to have expired leads to a request. The token travels as a bearer header, and
 * the answer is cut down to two usage windows plus the subscription type from the login file.
 * Nothing is kept between calls, so a renewed login is picked up by the next one.
 */
#include "widgets/claude_usage.h"

#include <chrono>
#include <filesystem>

#include "base/file.h"
#include "base/path_text.h"
#include "base/unicode.h"
#include "state/lang.h"
#include "widgets/widget_fetch.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;

// A real login file is well under a kilobyte; a larger one is not read at all.
constexpr std::uintmax_t kMaxLoginBytes = 1u << 20;
constexpr state::TextTriple kLoginTooLarge{
    "Claude Code's login file is larger than 1 MiB, so it was not read (it was left as it is)",
    "El archivo de inicio de sesión de Claude Code ocupa más de 1 MiB y no se ha leído (se ha dejado como estaba)",
    "Le fichier de connexion de Claude Code dépasse 1 Mio : il n'a pas été lu (il a été laissé tel quel)"};

// USERPROFILE wins over HOME. A value that is not valid UTF-8 is passed over like an unset one, so
// the next name still gets its turn.
std::optional<fs::path> home_folder(const EnvLookup& env) {
  for (const char* name : {"USERPROFILE", "HOME"})
    if (auto v = env(name); v && base::is_valid_utf8(*v)) return base::to_path(*v);
  return std::nullopt;
}

struct Login {
  std::string token;
  std::int64_t expires_at = 0;  // 0: not known
  Json subscription;
};

// Every failure but the size limit ends as the same "no_login": an unreadable file, broken JSON,
// or a missing or non-string token. A non-negative expiry is parsed as an unsigned number and so
// takes the second branch below; the signed branch sees negative ones.
base::Result<Login> read_login(const fs::path& home) {
  const auto no_login = base::err("no_login");
  auto text = base::read_file_at_most(home / ".claude" / ".credentials.json", kMaxLoginBytes);
  if (!text) return no_login;
  // The outer result tells whether the file could be read, the inner one is empty when it exceeds
  // the limit; the outer must be tested first.
  if (!*text) return state::text_error(kLoginTooLarge);
  auto json = base::parse_json(**text);
  if (!json || !json->is_object()) return no_login;
  const auto oauth = json->find("claudeAiOauth");
  if (oauth == json->end() || !oauth->is_object()) return no_login;
  const auto token = oauth->find("accessToken");
  if (token == oauth->end() || !token->is_string()) return no_login;
  Login login;
  login.token = token->get<std::string>();
  // Integers outside the signed 64-bit range are read as unsigned or float, and count as 0.
  if (auto e = oauth->find("expiresAt"); e != oauth->end() && e->is_number_integer() && !e->is_number_unsigned())
    login.expires_at = e->get<std::int64_t>();
  else if (e != oauth->end() && e->is_number_unsigned() && e->get<std::uint64_t>() <= INT64_MAX)
    login.expires_at = static_cast<std::int64_t>(e->get<std::uint64_t>());
  if (auto s = oauth->find("subscriptionType"); s != oauth->end()) login.subscription = *s;
  return login;
}

// A missing key, or an answer that is not an object, gives null instead of an error, so the reply
// has all its members either way.
Json member_or_null(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? Json(nullptr) : base::sorted_keys(*it);
}

}  // namespace

base::Result<Json> claude_usage(const net::Client& client, const EnvLookup& env, std::int64_t now_ms) {
  const auto home = home_folder(env);
  if (!home) return base::err("no_login");
  QB_TRY(login, read_login(*home));
  // An expiry of 0 or below counts as unknown and is left for the service to judge. With an expiry
  // of 1000, a call at 1000 is still sent and one at 1001 returns "expired".
  if (login->expires_at > 0 && login->expires_at < std::max<std::int64_t>(now_ms, 0)) return base::err("expired");

  net::Request req;
  req.url = std::string("https://") + kUsageHost + "/api/oauth/usage";
  req.total_timeout = std::chrono::seconds(12);
  req.headers = {{"Authorization", "Bearer " + login->token}, {"anthropic-beta", "oauth-2025-04-20"}};
  QB_TRY(body, fetch_service_json(client, req));
  Json out = Json::object();
  out["five"] = member_or_null(*body, "five_hour");
  out["sub"] = login->subscription.is_null() ? Json(nullptr) : base::sorted_keys(login->subscription);
  out["week"] = member_or_null(*body, "seven_day");
  return out;
}

}  // namespace widgets
