// The settings record in JSON: the full form for the main window, the shared form for every
// other window, the indented form of config.json, and the one strict reading of both sources.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/system.h"
#include "state/config.h"

namespace state {

// A 32-bit float as the shortest decimal that reads back to it ("1.8", not 1.7999999523...).
Json f32_json(float v);

// The compact forms as values (for events and replies; the shell writes them compactly).
// `ai_key`: the AI key as stored, else empty. `service_keys`: the widgets' keys as stored, else empty.
Json settings_json(const Config& c, bool ai_key, bool service_keys);

// Full form: the main window's (AI key as stored, widget service keys empty).
std::string serialize_settings(const Config& c);
// Shared form: every other window's (AI key empty; widget service keys as stored for the
// wallpaper windows and the widget editor, else empty).
std::string serialize_settings_shared(const Config& c, bool service_keys);
// The payload a window may receive, by its label: the full form's value for main, the shared
// form's for every other window.
Json settings_for_window(const Config& c, std::string_view label);
// Windows that draw or edit the widgets and so receive their service keys: wall-<n> and wedit.
bool receives_service_keys(std::string_view label);

// config.json's indented form, every secret protected. Fails only when a key cannot be protected.
base::Result<std::string> serialize_settings_pretty(const Config& c, platform::Files& files);

struct SettingsRead {
  Config config;
  bool plain_secret = false;  // a key stood in the clear: save once so it leaves the file
  bool record_form = true;    // false: the text held a list of values in key order, not an object
  bool bounded = false;       // something past its bound was brought within it (bounds.h)
};
// The whole text of config.json; protected keys are opened, and the record is brought within
// its bounds (fit_config).
base::Result<SettingsRead> read_settings(std::string_view text, platform::Files& files);
// A page's value (the argument of the settings command); keys are taken as typed.
base::Result<Config> settings_from_value(const Json& value);

}  // namespace state
