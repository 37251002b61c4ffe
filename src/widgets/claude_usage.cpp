#include "widgets/claude_usage.h"

#include <chrono>
#include <filesystem>

#include "base/file.h"
#include "base/unicode.h"
#include "widgets/widget_fetch.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> home_folder(const EnvLookup& env) {
  for (const char* name : {"USERPROFILE", "HOME"})
    if (auto v = env(name); v && base::is_valid_utf8(*v)) return fs::path(*v);
  return std::nullopt;
}

struct Login {
  std::string token;
  std::int64_t expires_at = 0;  // 0: not known
  Json subscription;
};

std::optional<Login> read_login(const fs::path& home) {
  auto text = base::read_file(home / ".claude" / ".credentials.json");
  if (!text) return std::nullopt;
  auto json = base::parse_json(*text);
  if (!json || !json->is_object()) return std::nullopt;
  const auto oauth = json->find("claudeAiOauth");
  if (oauth == json->end() || !oauth->is_object()) return std::nullopt;
  const auto token = oauth->find("accessToken");
  if (token == oauth->end() || !token->is_string()) return std::nullopt;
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

Json member_or_null(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? Json(nullptr) : base::sorted_keys(*it);
}

}  // namespace

base::Result<Json> claude_usage(const net::Client& client, const EnvLookup& env, std::int64_t now_ms) {
  const auto home = home_folder(env);
  if (!home) return base::err("no_login");
  auto login = read_login(*home);
  if (!login) return base::err("no_login");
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
