#include "spot/ai_ask.h"

#include "base/json.h"
#include "base/unicode.h"

namespace spot {
namespace {

constexpr std::string_view kSystemPrompt =
    "Responde en el idioma del usuario, claro y breve (máximo 6 frases). Sin rodeos.";

base::Json message(std::string_view content, std::string_view role) {
  base::Json m = base::Json::object();
  m["content"] = content;
  m["role"] = role;
  return m;
}

// Keys in ascending byte order, as the services' examples and our other bodies have them.
std::string request_body(const AiProvider& provider, const std::string& model, std::string_view question) {
  base::Json body = base::Json::object();
  body["max_tokens"] = 600;
  if (provider.style == AiStyle::kMessages) {
    body["messages"] = base::Json::array({message(question, "user")});
    body["model"] = model;
    body["system"] = kSystemPrompt;
  } else {
    body["messages"] = base::Json::array({message(kSystemPrompt, "system"), message(question, "user")});
    body["model"] = model;
  }
  return base::to_json(body);
}

// The member path of the answer, or null when a step is missing.
const base::Json* answer_value(AiStyle style, const base::Json& reply) {
  const char* list = style == AiStyle::kMessages ? "content" : "choices";
  if (!reply.is_object() || !reply.contains(list) || !reply[list].is_array() || reply[list].empty()) return nullptr;
  const base::Json& first = reply[list][0];
  if (style == AiStyle::kMessages) return first.is_object() && first.contains("text") ? &first["text"] : nullptr;
  if (!first.is_object() || !first.contains("message") || !first["message"].is_object()) return nullptr;
  const base::Json& m = first["message"];
  return m.contains("content") ? &m["content"] : nullptr;
}

}  // namespace

net::Request ai_request(const AiProvider& provider, const std::string& key, const std::string& model,
                        std::string_view question) {
  net::Request r;
  r.url = "https://" + std::string(provider.host) + std::string(provider.path);
  r.total_timeout = kAiTimeLimit;
  if (provider.style == AiStyle::kMessages)
    r.headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
  else
    r.headers = {{"Authorization", "Bearer " + key}};
  r.body = net::Body{"application/json", request_body(provider, model, base::first_chars(question, kMaxQuestionChars))};
  return r;
}

base::Result<std::string> read_ai_answer(AiStyle style, std::string_view body) {
  QB_TRY(reply, base::parse_json(body));
  const base::Json* value = answer_value(style, *reply);
  if (!value || !value->is_string()) return base::err("empty");
  const std::string answer(base::trim_unicode_space(value->get_ref<const std::string&>()));
  if (answer.empty()) return base::err("empty");
  return answer;
}

base::Result<std::string> ask_ai(const net::Client& client, const AiSettings& settings, std::string_view question) {
  if (settings.key.empty()) return base::err("no_key");
  const AiProvider* provider = find_ai_provider(settings.preset);
  if (!provider) return base::err("preset");
  const std::string model = settings.model.empty() ? std::string(provider->default_model) : settings.model;
  QB_TRY(res, client.send(ai_request(*provider, settings.key, model, question)));
  return read_ai_answer(provider->style, res->body);
}

}  // namespace spot
