// What a click on a desktop widget opens, by the widget's kind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/shell.h"

namespace widgets {

// A letter or digit of any script stays as it is; every other character becomes "+".
std::string weather_slug_char(char32_t c);
// The forecast page of the web weather service for `city`, taken as stored.
std::string weather_page_url(std::string_view city);

struct ActionEnv {
  shell::Shell& shell;
  platform::Platform& platform;
  std::function<void()> open_editor;  // starts opening the widget editor, without waiting
};

// Runs the action of the exact kind: the calendar, the weather, the battery settings, the clock,
// the media toggle or the editor; any other kind does nothing. Failures are not reported.
void run_widget_action(const ActionEnv& env, std::string_view kind);

}  // namespace widgets
