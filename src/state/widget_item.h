// The desktop widget layout: reading it from config.json text or from a page's JSON value, and
// its written forms.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/system.h"
#include "state/config.h"
#include "state/secrets.h"

namespace state {

// 0..7 for id, kind, x, y, size, text, tz, opts (exact, case-sensitive); nothing for any other key.
std::optional<std::size_t> widget_item_field_index(std::string_view key);

// A layout as JSON text (the value of `widgetLayout` in config.json); protected service keys
// are opened.
base::Result<std::vector<WidgetItem>> read_widget_item(std::string_view text, platform::Files& files);
// A layout as a parsed value: the layout a page sends, service keys as typed; or, with
// `from_file`, a layout parsed from config.json, whose protected service keys it opens.
base::Result<std::vector<WidgetItem>> widget_item_from_value(const Json& value, SecretsFromFile* from_file = nullptr);

// The compact form's value; service keys as stored or as empty strings.
Json widget_layout_json(const std::vector<WidgetItem>& layout, bool service_keys);
// config.json's value: service keys protected.
base::Result<Json> widget_layout_file_json(const std::vector<WidgetItem>& layout, platform::Files& files);

}  // namespace state
