/*
 * Turns widget layouts into records and back, with one field table serving both directions. Text
 * from config.json is parsed, then read item by item with a SecretsFromFile that opens protected
 * keys; a page's value enters at the second step without one. On the way out, item_json writes
 * each widget, and its caller decides which text stands in place of the service key.
 */
#include "state/widget_item.h"

#include "state/record_table.h"
#include "state/secrets.h"
#include "state/strict_reader.h"

namespace state {
namespace {

// The order of the rows is the index that widget_item_field_index answers, from id at 0 to opts at
// 7. A new field needs a row here and a larger count in the type.
const RecordTable<WidgetItem, 8> kWidget{"widget",
                                         0,
                                         {{
                                             {"id", &WidgetItem::id},
                                             {"kind", &WidgetItem::kind},
                                             {"x", &WidgetItem::x},
                                             {"y", &WidgetItem::y},
                                             {"size", &WidgetItem::size},
                                             {"text", &WidgetItem::text},
                                             {"tz", &WidgetItem::tz},
                                             {"opts", &WidgetItem::opts},
                                         }}};

base::Result<WidgetItem> read_item(const Json& v, std::size_t item, SecretsFromFile* from_file) {
  QB_TRY(w, kWidget.read(v, item));
  // `key` points to the widget's own text and is null for a widget without a service key. With no
  // `from_file` the key stays as typed.
  if (std::string* key = widget_service_key(*w); key && from_file) from_file->open(*key, w->key_seal);
  return w;
}

// `key_text`, when given, is written in place of the service key.
Json item_json(const WidgetItem& w, const std::string* key_text) {
  Json j = kWidget.to_json(w);
  // Without the second test, the assignment would add a "key" member to the opts of widgets that
  // have no service key.
  if (key_text && widget_service_key(w)) j["opts"]["key"] = *key_text;
  return j;
}

}  // namespace

std::optional<std::size_t> widget_item_field_index(std::string_view key) { return kWidget.index_of(key); }

base::Result<std::vector<WidgetItem>> read_widget_item(std::string_view text, platform::Files& files) {
  // Repeated fields have to be caught while the text is parsed, since a finished Json object holds
  // one value per key.
  QB_TRY(parsed, read_record_list_text(text, [](std::string_view key) { return kWidget.index_of(key).has_value(); }));
  SecretsFromFile from_file{files};
  return widget_item_from_value(*parsed, &from_file);
}

base::Result<std::vector<WidgetItem>> widget_item_from_value(const Json& value, SecretsFromFile* from_file) {
  if (!value.is_array())
    return base::err("invalid type for `widgetLayout`: expected an array, found " + json_kind(value));
  std::vector<WidgetItem> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The first item that does not fit ends the reading with its error, so the caller gets a whole
    // layout or none.
    QB_TRY(w, read_item(value[i], i, from_file));
    out.push_back(std::move(*w));
  }
  return out;
}

Json widget_layout_json(const std::vector<WidgetItem>& layout, bool service_keys) {
  static const std::string empty;
  Json out = Json::array();
  // A null pointer means the key as stored; the address of `empty` means a blanked key.
  for (const auto& w : layout) out.push_back(item_json(w, service_keys ? nullptr : &empty));
  return out;
}

base::Result<Json> widget_layout_file_json(const std::vector<WidgetItem>& layout, platform::Files& files) {
  Json out = Json::array();
  for (const auto& w : layout) {
    const std::string* key = widget_service_key(w);
    if (!key) {
      out.push_back(item_json(w, nullptr));
      continue;
    }
    // An error here fails the whole layout, so a key that could not be protected is not written in
    // the clear instead.
    QB_TRY(stored, stored_secret(files, *key, w.key_seal));
    out.push_back(item_json(w, &*stored));
  }
  return out;
}

}  // namespace state
