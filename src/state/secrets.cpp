/*
 * Converts keys between their clear form in memory and their protected form in the file. A Sealed
 * remembers the file's text and, in `of`, the key that text belongs to, so comparing `of` with the
 * current key shows whether the text can be written again. Reading fills the seals through
 * SecretsFromFile::open, seal_secrets renews outdated ones, and stored_secret picks the text to
 * write.
 */
#include "state/secrets.h"

#include "base/base64.h"

namespace state {

base::Result<std::string> protect_ai_key(platform::Files& files, const std::string& key) {
  if (key.empty()) return std::string();
  auto blob = files.protect(key);
  if (!blob) return base::err("a key could not be protected: " + blob.error());
  return std::string(kProtectedMarker) + base::encode_base64(*blob);
}

OpenedKey unprotect_ai_key(platform::Files& files, const std::string& stored) {
  if (stored.empty()) return {};
  // A text without the marker is a plain key. Its seal stays empty, so the next write protects it.
  if (stored.compare(0, kProtectedMarker.size(), kProtectedMarker) != 0) return {stored, {}, true};
  auto blob = base::decode_base64(std::string_view(stored).substr(kProtectedMarker.size()));
  // The key reads as empty, but the seal keeps the text, so that saving does not erase a key that
  // could not be opened.
  if (!blob) return {"", {"", stored}, false};
  auto plain = files.unprotect(*blob);
  if (!plain || plain->empty()) return {"", {"", stored}, false};
  return {*plain, {*plain, stored}, false};
}

base::Result<std::string> stored_secret(platform::Files& files, const std::string& key, const Sealed& seal) {
  if (key.empty()) return seal.kept_unreadable() ? seal.text : std::string();
  if (seal.of == key && !seal.text.empty()) return seal.text;
  return protect_ai_key(files, key);
}

namespace {

bool sealed(const std::string& key, const Sealed& seal) { return key.empty() || (seal.of == key && !seal.text.empty()); }

}  // namespace

UnprotectedKeys seal_secrets(Config& c, platform::Files& files) {
  // False when the key could not be protected.
  auto reseal = [&](const std::string& key, Sealed& seal) {
    if (sealed(key, seal)) return true;
    auto text = protect_ai_key(files, key);
    if (!text) return false;
    // Replaced after success alone: the old seal is what with_unsealed_keys_as_before falls back
    // on.
    seal = {key, std::move(*text)};
    return true;
  };
  UnprotectedKeys out;
  out.ai_key = !reseal(c.ai_key, c.ai_key_seal);
  for (auto& w : c.widget_layout)
    if (const std::string* key = widget_service_key(w); key && !reseal(*key, w.key_seal)) ++out.service_keys;
  return out;
}

Config with_unsealed_keys_as_before(Config c) {
  // An empty key with the seal's text kept is written as that text (see Sealed).
  auto as_before = [](std::string& key, Sealed& seal) {
    if (sealed(key, seal)) return;
    // If the file held the text for "A" and the new key "B" cannot be protected, clearing both
    // leaves the text for "A" to be written.
    key.clear();
    seal.of.clear();
  };
  as_before(c.ai_key, c.ai_key_seal);
  for (auto& w : c.widget_layout)
    if (std::string* key = widget_service_key(w)) as_before(*key, w.key_seal);
  return c;
}

void SecretsFromFile::open(std::string& key, Sealed& seal) {
  auto opened = unprotect_ai_key(files, key);
  met_plain |= opened.was_plain;
  key = std::move(opened.key);
  seal = std::move(opened.seal);
}

}  // namespace state
