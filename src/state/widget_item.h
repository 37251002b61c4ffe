// The desktop widget layout: reading it from config.json or from a page's JSON value, and its
// written forms.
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

// A layout as a parsed value. `from_file` (config.json) opens the protected service keys; it is
// null for a page's value, which holds them as typed.
base::Result<std::vector<WidgetItem>> read_widget_layout(const Json& value, SecretsFromFile* from_file);

// The compact form's value; service keys as stored or as empty strings.
Json widget_layout_json(const std::vector<WidgetItem>& layout, bool service_keys);
// config.json's value: service keys protected.
base::Result<Json> widget_layout_file_json(const std::vector<WidgetItem>& layout, platform::Files& files);

}  // namespace state
