// The user's keys for outside services (the AI key, the widgets' service keys) as config.json
// holds them: protected for the current Windows user, never in the clear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/system.h"
#include "state/config.h"

namespace state {

// Opens every protected key in config.json. A plain key cannot begin with it: the pages trim
// keys, and a key that did would still be written protected.
inline constexpr std::string_view kProtectedMarker = "dpapi:";

// The text config.json holds for `key`: empty for an empty key, else the marker followed by the
// Base64 of the platform's protected data.
base::Result<std::string> protect_ai_key(platform::Files& files, const std::string& key);

struct OpenedKey {
  std::string key;      // empty when the stored text could not be opened
  Sealed seal;          // what config.json holds for it (kept as it is when it could not be opened)
  bool was_plain = false;  // an older file held the key in the clear
};
OpenedKey unprotect_ai_key(platform::Files& files, const std::string& stored);

// A record being read from config.json: each secret is opened as it is met.
struct SecretsFromFile {
  platform::Files& files;
  bool met_plain = false;  // a key stood in the clear (an older file)

  // `key` holds the file's text for a secret: it becomes the key, and `seal` what the file held.
  void open(std::string& key, Sealed& seal);
};

// The text config.json holds for a secret: its seal when the seal is of this key (or a kept
// unreadable one while the key is empty), else the key protected now.
base::Result<std::string> stored_secret(platform::Files& files, const std::string& key, const Sealed& seal);

// The keys of a record that the platform could not protect.
struct UnprotectedKeys {
  bool ai_key = false;
  std::size_t service_keys = 0;  // widgets' service keys

  bool any() const { return ai_key || service_keys > 0; }
};

// Brings every seal of the record up to date with its key, so that saving does not protect the
// same key again (and the file does not change when nothing did). A key the platform cannot
// protect keeps the seal it had, and is counted in the answer.
UnprotectedKeys seal_secrets(Config& c, platform::Files& files);

// The record as config.json holds it while some of its keys have no seal of their own: each such
// key stands for what the file held for it before (the protected text of the key it replaced, or
// nothing), never for itself in the clear.
Config with_unsealed_keys_as_before(Config c);

}  // namespace state
