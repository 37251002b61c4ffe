/*
 * Turns the manifest's JSON text into a Manifest and compares version texts. Parsing stops at the
 * first required member that is missing or has the wrong type, so a returned manifest has an
 * address and a signature for each platform it lists. The version stays plain text here; whether
 * it is a semantic version shows only in is_newer.
 */
#include "app/updater/manifest.h"

#include "base/json.h"
#include "base/semver.h"

namespace app::update {
namespace {

// A null member counts as absent. Success with an empty optional is possible only when `required`
// is false.
base::Result<std::optional<std::string>> text_member(const base::Json& o, const char* key, bool required) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) {
    if (required) return base::err(std::string("the update manifest has no `") + key + "`");
    return std::optional<std::string>{};
  }
  if (!it->is_string()) return base::err(std::string("the update manifest's `") + key + "` is not a string");
  return std::optional<std::string>(it->get<std::string>());
}

base::Result<base::SemVer> version_of(std::string_view text) {
  // Drops a single "v": "v1.2.0" is read as 1.2.0, while "vv1.2.0" reaches the parser as "v1.2.0".
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  auto v = base::parse_semver(text);
  if (!v) return base::err("`" + std::string(text) + "` is not a version: " + v.error());
  return v;
}

}  // namespace

base::Result<Manifest> parse_manifest(std::string_view text) {
  auto json = base::parse_json(text);
  if (!json) return base::err("the update manifest cannot be read: " + json.error());
  if (!json->is_object()) return base::err("the update manifest is not an object");
  Manifest m;
  QB_TRY(version, text_member(*json, "version", true));
  m.version = **version;
  QB_TRY(notes, text_member(*json, "notes", false));
  m.notes = *notes;
  auto platforms = json->find("platforms");
  if (platforms == json->end() || !platforms->is_object()) return base::err("the update manifest has no `platforms`");
  // One malformed entry fails the whole manifest, even when it belongs to another platform.
  for (const auto& [name, entry] : platforms->items()) {
    if (!entry.is_object()) return base::err("the update manifest's platform `" + name + "` is not an object");
    auto url = text_member(entry, "url", true);
    if (!url) return base::err(url.error() + " for " + name);
    auto signature = text_member(entry, "signature", true);
    if (!signature) return base::err(signature.error() + " for " + name);
    m.platforms[name] = Package{**url, **signature};
  }
  return m;
}

base::Result<bool> is_newer(std::string_view offered, std::string_view current) {
  QB_TRY(a, version_of(offered));
  QB_TRY(b, version_of(current));
  // Strictly greater, so an equal version is not an update.
  return base::compare_semver(*a, *b) > 0;
}

}  // namespace app::update
