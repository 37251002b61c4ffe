// The settings command: the page's whole settings record stored, saved, applied to the windows
// it concerns and announced.
#pragma once

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace app {

class App;

// `caller` is the calling window's label as the shell knows it. Keys that other commands own
// keep their stored values; so do the AI key and the AI service it is sent to for any caller but
// the main window, which alone sees the key. The reply is the stored record in the caller's form.
base::Result<base::Json> set_config(App& app, std::string_view caller, const base::Json& value);

}  // namespace app
