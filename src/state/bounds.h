// The bounds of the settings' lists and texts (config.h: the constants and each key's in the
// field table): config.json's record is brought within them, and what a page hands in beyond
// them is refused. A record within them writes a config.json that the store reads back.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "state/config.h"

namespace state {

// Where a widget sits and how big it is, as the widget pages draw it: `x` and `y` within 0..1
// (a NaN at 0), a `size` other than "s", "m", "l" or none ("") as "s". True when anything
// changed.
bool fit_widget_place(WidgetItem& w);

// config.json's record within bounds: a text past its bound takes its key's default, a list
// element or a widget's optional field past its bound is left out, a widget whose id or kind is
// past its bound or whose id an earlier widget has is left out, each list keeps its first
// entries, and every widget's place is fitted. True when anything changed.
bool fit_config(Config& c);

// The record a page hands to the settings command: refused, in the UI language, when a text or
// a list is past its bound. The keys that other commands own are not looked at.
base::Status check_page_config(const Config& c);

// A layout a page hands in: each widget's place fitted; refused, in the UI language, with more
// than kMaxWidgets widgets, a field past its bound or an id that an earlier widget has.
base::Status fit_page_layout(std::vector<WidgetItem>& layout);

// The dock's pins with each of `keys` that is not pinned yet added at the end, in order; refused,
// in the UI language and with nothing added, when a key is past its bound or the pins would pass
// theirs.
base::Status add_pins(std::vector<std::string>& pins, const std::vector<std::string>& keys);

}  // namespace state
