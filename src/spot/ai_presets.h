// The AI chat services the launcher's question goes to: one row per preset with its API host,
// path, default model and request style, and the pages where a user makes a key for each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spot {

enum class AiStyle {
  kChatCompletions,  // "Authorization: Bearer <key>", answer in choices[0].message.content
  kMessages,         // "x-api-key: <key>", answer in content[0].text
};

struct AiProvider {
  std::string_view preset;
  std::string_view host;
  std::string_view path;
  std::string_view default_model;
  AiStyle style;
};

// The provider of a preset, matched exactly; none for any other text, so that a key is never
// sent to a provider the user did not choose.
const AiProvider* find_ai_provider(std::string_view preset);

// The address of the page where a key for `preset` is made; none for an unknown preset.
std::optional<std::string> ai_key_page_url(std::string_view preset);

}  // namespace spot
