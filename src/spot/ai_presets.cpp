/*
 * Keeps two constant tables, one of services and one of key pages, and finds a preset in either by
 * a linear scan. Only the preset text joins them, so a new preset needs a row in both. The
 * provider pointer given out points into the static table: it stays valid for the whole run and is
 * not to be freed.
 */
#include "spot/ai_presets.h"

#include <array>

namespace spot {
namespace {

// The row count is part of the type: removing a row without lowering it leaves an empty row at the
// end, which an empty preset would then match.
constexpr std::array<AiProvider, 5> kProviders = {{
    {"gemini", "generativelanguage.googleapis.com", "/v1beta/openai/chat/completions", "gemini-2.0-flash",
     AiStyle::kChatCompletions},
    {"openai", "api.openai.com", "/v1/chat/completions", "gpt-4o-mini", AiStyle::kChatCompletions},
    {"deepseek", "api.deepseek.com", "/chat/completions", "deepseek-chat", AiStyle::kChatCompletions},
    {"anthropic", "api.anthropic.com", "/v1/messages", "claude-haiku-4-5", AiStyle::kMessages},
    {"groq", "api.groq.com", "/openai/v1/chat/completions", "llama-3.3-70b-versatile", AiStyle::kChatCompletions},
}};

struct KeyPage {
  std::string_view preset;
  std::string_view url;
};

constexpr std::array<KeyPage, 5> kKeyPages = {{
    {"groq", "https://console.groq.com/keys"},
    {"gemini", "https://aistudio.google.com/apikey"},
    {"openai", "https://platform.openai.com/api-keys"},
    {"deepseek", "https://platform.deepseek.com/api_keys"},
    {"anthropic", "https://console.anthropic.com/settings/keys"},
}};

}  // namespace

const AiProvider* find_ai_provider(std::string_view preset) {
  for (const auto& p : kProviders)
    if (p.preset == preset) return &p;
  return nullptr;
}

std::optional<std::string> ai_key_page_url(std::string_view preset) {
  for (const auto& k : kKeyPages)
    if (k.preset == preset) return std::string(k.url);
  return std::nullopt;
}

}  // namespace spot
