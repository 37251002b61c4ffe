#include "state/secrets.h"

#include <sodium.h>

namespace state {
namespace {

std::string to_base64(const std::string& bin) {
  std::string out(sodium_base64_ENCODED_LEN(bin.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

bool from_base64(std::string_view b64, std::string& bin) {
  bin.assign(b64.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), b64.data(), b64.size(), nullptr, &len,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != b64.data() + b64.size())
    return false;
  bin.resize(len);
  return true;
}

}  // namespace

base::Result<std::string> protect_ai_key(platform::Files& files, const std::string& key) {
  if (key.empty()) return std::string();
  auto blob = files.protect(key);
  if (!blob) return base::err("a key could not be protected: " + blob.error());
  return std::string(kProtectedMarker) + to_base64(*blob);
}

OpenedKey unprotect_ai_key(platform::Files& files, const std::string& stored) {
  if (stored.empty()) return {};
  if (stored.compare(0, kProtectedMarker.size(), kProtectedMarker) != 0) return {stored, {}, true};
  std::string blob;
  if (!from_base64(std::string_view(stored).substr(kProtectedMarker.size()), blob)) return {"", {"", stored}, false};
  auto plain = files.unprotect(blob);
  if (!plain || plain->empty()) return {"", {"", stored}, false};
  return {*plain, {*plain, stored}, false};
}

base::Result<std::string> stored_secret(platform::Files& files, const std::string& key, const Sealed& seal) {
  if (key.empty()) return seal.kept_unreadable() ? seal.text : std::string();
  if (seal.of == key && !seal.text.empty()) return seal.text;
  return protect_ai_key(files, key);
}

base::Status seal_secrets(Config& c, platform::Files& files) {
  auto reseal = [&](const std::string& key, Sealed& seal) -> base::Status {
    if (key.empty() || (seal.of == key && !seal.text.empty())) return {};
    QB_TRY(text, protect_ai_key(files, key));
    seal = {key, std::move(*text)};
    return {};
  };
  QB_TRY_OK(reseal(c.ai_key, c.ai_key_seal));
  for (auto& w : c.widget_layout) {
    const std::string* key = widget_service_key(w);
    if (!key) continue;
    QB_TRY_OK(reseal(*key, w.key_seal));
  }
  return {};
}

void SecretsFromFile::open(std::string& key, Sealed& seal) {
  auto opened = unprotect_ai_key(files, key);
  met_plain |= opened.was_plain;
  key = std::move(opened.key);
  seal = std::move(opened.seal);
}

}  // namespace state
