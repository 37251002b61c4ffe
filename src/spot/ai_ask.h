// One question to the AI service of the user's preset: the request in that provider's shape,
// with the user's key in its headers only, and the answer read from its reply.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/https_client.h"
#include "spot/ai_presets.h"

namespace spot {

// The settings a question is asked with, the key and model already trimmed.
struct AiSettings {
  std::string preset;
  std::string key;
  std::string model;
};

inline constexpr std::size_t kMaxQuestionChars = 4000;
inline constexpr std::chrono::seconds kAiTimeLimit{40};

// The POST to `provider` for the question (its first 4000 characters), with `key` in the
// provider's key header.
net::Request ai_request(const AiProvider& provider, const std::string& key, const std::string& model,
                        std::string_view question);

// The answer in a reply body of `style`, trimmed; "empty" when it holds none, "unexpected reply
// from the service" in the UI language with the reader's text when it is not JSON.
base::Result<std::string> read_ai_answer(AiStyle style, std::string_view body);

// Errors: "no_key" and "preset" before anything is sent, "HTTP <status>", "empty", and for a
// request that got no answer its reason in the UI language (no connection, timed out, ...) with
// the client's text after it. The key is part of no error text: neither the client's texts nor
// the JSON reader's quote what was sent or received.
base::Result<std::string> ask_ai(const net::Client& client, const AiSettings& settings, std::string_view question);

}  // namespace spot
