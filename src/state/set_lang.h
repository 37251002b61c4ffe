// Changing the UI language at run time: the body of the language command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "shell/shell.h"

namespace state {

// Keeps "es", "en" or "fr" exactly, anything else as "" (the Windows language); resolves it,
// stores it in the settings, renames the built-in scenes and saves, all under the AppState
// lock; then runs `relabel_tray` (may be empty), sends tovask:config and tovask:lang to every
// window and returns the resolved code. Every step runs also when nothing changes.
std::string set_lang(shell::Shell& shell, platform::Files& files, std::string_view requested,
                     const std::function<void()>& relabel_tray);

}  // namespace state
