/*
 * Applies the settings' bounds in two ways: fit_config repairs a record in place and tells whether
 * it changed, while check_page_config, fit_page_layout and add_pins refuse input with a text in
 * the UI language. fit_config and check_page_config walk the config_fields table, whose entries
 * carry a member pointer and its limits, and pick the rule by the member's type at compile time.
 * The widget helpers serve both the repairing and the refusing side.
 */
#include "state/bounds.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "state/lang.h"

namespace state {
namespace {

// The names in braces are filled from the pairs handed to pick_text, so the three languages of a
// text must use the same ones.
constexpr TextTriple kTextTooLong{"The setting “{key}” is too long (at most {max} bytes)",
                                  "El ajuste «{key}» es demasiado largo (máximo {max} bytes)",
                                  "Le réglage « {key} » est trop long ({max} octets au plus)"};
constexpr TextTriple kEntryTooLong{"An entry of the setting “{key}” is too long (at most {max} bytes)",
                                   "Una entrada del ajuste «{key}» es demasiado larga (máximo {max} bytes)",
                                   "Une entrée du réglage « {key} » est trop longue ({max} octets au plus)"};
constexpr TextTriple kTooManyEntries{"The setting “{key}” has too many entries (at most {max})",
                                     "El ajuste «{key}» tiene demasiadas entradas (máximo {max})",
                                     "Le réglage « {key} » a trop d'entrées ({max} au plus)"};
constexpr TextTriple kTooManyWidgets{"Too many widgets (at most {max})", "Demasiados widgets (máximo {max})",
                                     "Trop de widgets ({max} au plus)"};
constexpr TextTriple kWidgetFieldTooLong{"A widget's “{key}” is too long (at most {max} bytes)",
                                         "El campo «{key}» de un widget es demasiado largo (máximo {max} bytes)",
                                         "Le champ « {key} » d'un widget est trop long ({max} octets au plus)"};
constexpr TextTriple kRepeatedWidget{"Two widgets have the same id “{id}”", "Dos widgets tienen el mismo id «{id}»",
                                     "Deux widgets ont le même identifiant « {id} »"};
constexpr TextTriple kDockFull{"The dock is full (at most {max} items)", "El Dock está lleno (máximo {max} elementos)",
                               "Le Dock est plein ({max} éléments au plus)"};
constexpr TextTriple kPinTooLong{"That item's path is too long to keep in the dock (at most {max} bytes)",
                                 "La ruta de ese elemento es demasiado larga para el Dock (máximo {max} bytes)",
                                 "Le chemin de cet élément est trop long pour le Dock ({max} octets au plus)"};

// Both pairs are passed for every text; kDockFull and kPinTooLong have no {key}, so add_pins gives
// an empty one.
base::Error refused(const TextTriple& t, std::string_view key, std::size_t max) {
  const std::string n = std::to_string(max);
  return base::err(pick_text(t, {{"key", key}, {"max", n}}));
}

// Counts bytes, not characters, and a text of exactly max bytes is still within its bound.
bool past(std::string_view text, std::size_t max) { return text.size() > max; }

// The name must be in the field table, because the index found is dereferenced without a test.
const Field& field_of(std::string_view name) { return config_fields()[*settings_field_index(name)]; }

// The first widget field past its bound, with that bound; none when all are within.
struct Overlong {
  std::string_view field;
  std::size_t max;
};
// Only the first field past its bound is reported, so a caller that repairs has to ask again until
// none is left. The options are measured by the length of their JSON text.
std::optional<Overlong> overlong_field(const WidgetItem& w) {
  if (past(w.id, kMaxWordBytes)) return Overlong{"id", kMaxWordBytes};
  if (past(w.kind, kMaxWordBytes)) return Overlong{"kind", kMaxWordBytes};
  if (w.tz && past(*w.tz, kMaxWordBytes)) return Overlong{"tz", kMaxWordBytes};
  if (w.text && past(*w.text, kMaxNoteBytes)) return Overlong{"text", kMaxNoteBytes};
  if (w.opts && base::to_json(*w.opts).size() > kMaxOptsBytes) return Overlong{"opts", kMaxOptsBytes};
  return std::nullopt;
}

// Leaves out what fit_config says; true when anything changed.
bool fit_layout(std::vector<WidgetItem>& layout) {
  const std::size_t before = layout.size();
  bool changed = false;
  std::unordered_set<std::string> ids;
  std::erase_if(layout, [&](WidgetItem& w) {
    // Each round drops one optional field and tests the widget again; a dropped field cannot fail
    // twice, so the loop ends. A widget whose tz and text are both too long takes two rounds and
    // stays, without either.
    for (auto bad = overlong_field(w); bad; bad = overlong_field(w)) {
      if (bad->field == "id" || bad->field == "kind") return true;
      if (bad->field == "tz") w.tz.reset();
      if (bad->field == "text") w.text.reset();
      if (bad->field == "opts") {
        w.opts.reset();
        // Cleared together with opts, so that no seal stays behind for options that are gone.
        w.key_seal = {};
      }
      changed = true;
    }
    // An id is taken only once its widget has passed the field tests, so a widget dropped for a
    // long kind does not block a later one with the same id.
    if (!ids.insert(w.id).second) return true;
    changed = fit_widget_place(w) || changed;
    // The set already counts this widget, so the first kMaxWidgets distinct ids stay and each
    // later one is dropped.
    return ids.size() > kMaxWidgets;
  });
  // Repairs set the flag, while removals show only in the size, so both are needed.
  return changed || layout.size() != before;
}

// Serves vectors and maps alike, but a std::map iterates in key order, so there the smallest keys
// stay: with max 2, the keys c, a, b leave a and b.
template <class T>
bool keep_first(T& entries, std::size_t max) {
  if (entries.size() <= max) return false;
  entries.erase(std::next(entries.begin(), static_cast<std::ptrdiff_t>(max)), entries.end());
  return true;
}

}  // namespace

bool fit_widget_place(WidgetItem& w) {
  const WidgetItem before = w;
  // NaN is tested first because its comparisons are all false and std::clamp would hand it back.
  // Otherwise 1.7 becomes 1 and -0.2 becomes 0.
  for (double* v : {&w.x, &w.y}) *v = std::isnan(*v) ? 0.0 : std::clamp(*v, 0.0, 1.0);
  // An empty size is the record's default for a missing one, which the pages draw small too.
  if (!w.size.empty() && w.size != "s" && w.size != "m" && w.size != "l") w.size = "s";
  // A NaN differs from everything, so replacing it by 0 also counts as a change.
  return w.x != before.x || w.y != before.y || w.size != before.size;
}

bool fit_config(Config& c) {
  static const Config defaults;
  bool changed = false;
  for (const Field& f : config_fields()) {
    // The lambda is instantiated for each member type in the variant, and if constexpr keeps the
    // one branch that fits; a member of a type without a branch is left as it is.
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(c.*member)>;
          T& v = c.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            // Leaves only the lambda; the loop goes on with the next field.
            if (!past(v, f.max_bytes)) return;
            v = defaults.*member;
            // The seal goes with the key it was stored beside, so the default key does not carry
            // the old one's seal.
            if (member == &Config::ai_key) c.ai_key_seal = {};
            changed = true;
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // The erasing stands left of the ||, since on the right it would be skipped once
            // changed is true. Overlong entries go before the cut so that they use up no places:
            // with room for two, an overlong entry followed by a and b leaves both a and b.
            changed = std::erase_if(v, [&](const std::string& e) { return past(e, f.max_bytes); }) > 0 || changed;
            changed = keep_first(v, f.max_items) || changed;
          } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
            changed = std::erase_if(v, [&](const auto& e) { return past(e.first, f.max_bytes) || past(e.second, f.max_bytes); }) > 0 ||
                      changed;
            changed = keep_first(v, f.max_items) || changed;
          } else if constexpr (std::is_same_v<T, std::vector<WidgetItem>>) {
            changed = fit_layout(v) || changed;
          }
        },
        f.ref);
  }
  return changed;
}

// Stops at the first field past its bound, in table order, and changes nothing.
base::Status check_page_config(const Config& c) {
  for (const Field& f : config_fields()) {
    if (f.owned) continue;
    base::Status st = std::visit(
        [&](auto member) -> base::Status {
          using T = std::remove_cvref_t<decltype(c.*member)>;
          const T& v = c.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            if (past(v, f.max_bytes)) return refused(kTextTooLong, f.name, f.max_bytes);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // The count is tested before the entries, so a list that is both too long and holds an
            // overlong entry is refused for its count.
            if (v.size() > f.max_items) return refused(kTooManyEntries, f.name, f.max_items);
            for (const auto& e : v)
              if (past(e, f.max_bytes)) return refused(kEntryTooLong, f.name, f.max_bytes);
          }
          return {};
        },
        f.ref);
    QB_TRY_OK(st);
  }
  return {};
}

base::Status fit_page_layout(std::vector<WidgetItem>& layout) {
  if (layout.size() > kMaxWidgets) return base::err(pick_text(kTooManyWidgets, {{"max", std::to_string(kMaxWidgets)}}));
  // Views are enough here because no widget moves while the set is in use; fit_layout keeps
  // copies, since erase_if moves widgets as it goes.
  std::unordered_set<std::string_view> ids;
  for (const auto& w : layout) {
    if (auto bad = overlong_field(w)) return refused(kWidgetFieldTooLong, bad->field, bad->max);
    if (!ids.insert(w.id).second) return base::err(pick_text(kRepeatedWidget, {{"id", w.id}}));
  }
  // Fitting waits until every widget has passed, so a refused layout comes back untouched.
  for (auto& w : layout) fit_widget_place(w);
  return {};
}

base::Status add_pins(std::vector<std::string>& pins, const std::vector<std::string>& keys) {
  const Field& f = field_of("dockPinned");
  const std::size_t max = f.max_items;
  // The set holds views into pins and keys, so pins must not grow while it is in use. Gathering
  // the new keys in added sees to that, and a refusal midway leaves the pins as they were.
  std::unordered_set<std::string_view> pinned(pins.begin(), pins.end());
  std::vector<std::string> added;
  for (const auto& k : keys) {
    if (past(k, f.max_bytes)) return refused(kPinTooLong, "", f.max_bytes);
    // Also skips a repeat within keys. As this precedes the room test, asking for an item already
    // pinned succeeds even when the dock is full.
    if (!pinned.insert(k).second) continue;
    // With max 3 and two pins, a first new key passes as 2 + 0 < 3, but a second makes 2 + 1 and
    // is refused, and then neither is added.
    if (pins.size() + added.size() >= max) return refused(kDockFull, "", max);
    added.push_back(k);
  }
  pins.insert(pins.end(), added.begin(), added.end());
  return {};
}

}  // namespace state
