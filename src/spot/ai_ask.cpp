/*
 * Sends one question to the chosen AI service and returns its answer as trimmed text, or a short
 * error. ask_ai checks the settings, ai_request builds the HTTPS request, and read_ai_answer takes
 * the text out of the reply. Services come in two styles, which differ in headers, in where the
 * system prompt goes and in where the answer sits; the style from the provider's entry steers both
 * building and reading.
 */
#include "spot/ai_ask.h"

#include "base/json.h"
#include "base/unicode.h"
#include "state/lang.h"

namespace spot {
namespace {

constexpr std::string_view kSystemPrompt =
    "Responde en el idioma del usuario, claro y breve (máximo 6 frases). Sin rodeos.";

// Why a question got no answer, in the UI language. They follow the launcher's own "couldn't
// ask", so they start in lower case.
constexpr state::TextTriple kNotSent{"the question couldn't be sent", "no se pudo enviar la pregunta",
                                     "la question n'a pas pu être envoyée"};
constexpr state::TextTriple kUnreachable{"no connection to the service", "sin conexión con el servicio",
                                         "pas de connexion au service"};
constexpr state::TextTriple kTimedOut{"the service didn't answer in time", "el servicio no respondió a tiempo",
                                      "le service n'a pas répondu à temps"};
constexpr state::TextTriple kInsecure{"the secure connection to the service failed",
                                      "falló la conexión segura con el servicio",
                                      "la connexion sécurisée au service a échoué"};
constexpr state::TextTriple kUnexpected{"unexpected reply from the service", "respuesta inesperada del servicio",
                                        "réponse inattendue du service"};
constexpr state::TextTriple kFailed{"the request failed", "la petición falló", "la requête a échoué"};

// The reason in words, with the library's own text after it.
base::Error reason(const state::TextTriple& why, const std::string& detail) {
  // With the English text, a detail of "x" after a time-out gives "the service didn't answer in
  // time (x)".
  return base::err(std::string(state::pick_text(why)) + " (" + detail + ")");
}

const state::TextTriple& reason_of(net::Failure kind) {
  switch (kind) {
    case net::Failure::kNotSent: return kNotSent;
    case net::Failure::kUnreachable: return kUnreachable;
    case net::Failure::kTimedOut: return kTimedOut;
    case net::Failure::kInsecure: return kInsecure;
    // Kinds without a text of their own, such as kOther, get the general one. kStatus does not
    // come here from ask_ai, which returns it earlier.
    default: return kFailed;
  }
}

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
  // This style takes the system prompt as a field beside the messages; the other takes it as the
  // first message, ahead of the question.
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
  // The answer is at content[0].text in one style and at choices[0].message.content in the other.
  // Each step's type is checked before the next is read, so an error object or an empty list gives
  // null. The pointer returned points into reply and lives no longer than it.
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
  // The question is cut before it goes into the JSON, so the limit never breaks the body's syntax.
  r.body = net::Body{"application/json", request_body(provider, model, base::first_chars(question, kMaxQuestionChars))};
  return r;
}

base::Result<std::string> read_ai_answer(AiStyle style, std::string_view body) {
  auto reply = base::parse_json(body);
  // Text that is not JSON is reported in the UI language with the parser's message; JSON that
  // lacks an answer becomes the bare code "empty".
  if (!reply) return reason(kUnexpected, reply.error());
  const base::Json* value = answer_value(style, *reply);
  // The member may exist and still hold null or a list, so its type is tested before get_ref,
  // which throws on a mismatch.
  if (!value || !value->is_string()) return base::err("empty");
  const std::string answer(base::trim_unicode_space(value->get_ref<const std::string&>()));
  if (answer.empty()) return base::err("empty");
  return answer;
}

base::Result<std::string> ask_ai(const net::Client& client, const AiSettings& settings, std::string_view question) {
  // Settings are checked before anything is sent. "no_key" and "preset" are fixed codes, like
  // "empty", and not texts in the UI language.
  if (settings.key.empty()) return base::err("no_key");
  const AiProvider* provider = find_ai_provider(settings.preset);
  if (!provider) return base::err("preset");
  const std::string model = settings.model.empty() ? std::string(provider->default_model) : settings.model;
  // Starts as kOther, so a failure for which send sets no kind still reads as "the request
  // failed".
  net::Failure kind = net::Failure::kOther;
  auto res = client.send(ai_request(*provider, settings.key, model, question), &kind);
  if (!res) {
    // A refusal stays "HTTP <status>": the launcher tells a bad key and a rate limit apart by it.
    if (kind == net::Failure::kStatus) return base::err(res.error());
    return reason(reason_of(kind), res.error());
  }
  return read_ai_answer(provider->style, res->body);
}

}  // namespace spot
