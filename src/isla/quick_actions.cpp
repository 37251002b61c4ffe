#include "isla/quick_actions.h"

#include <array>
#include <variant>
#include <vector>

#include "base/unicode.h"
#include "platform/platform.h"
#include "state/app_state.h"

namespace isla {
namespace {

struct Chord {
  std::uint16_t vk;
};
struct Open {
  const char* target;
};
struct Lock {};
struct Sleep {};
struct Start {
  std::array<const char*, 4> argv;
};
using Action = std::variant<Chord, Open, Lock, Sleep, Start>;

struct Entry {
  std::string_view name;
  Action action;
};

const std::array<Entry, 16> kActions = {{
    {"cast", Chord{0x4B}},
    {"quick", Chord{0x41}},
    {"notifications", Chord{0x4E}},
    {"wifi", Open{"ms-availablenetworks:"}},
    {"wifi_settings", Open{"ms-settings:network-wifi"}},
    {"bluetooth", Open{"ms-settings:bluetooth"}},
    {"sound", Open{"ms-settings:sound"}},
    {"display", Open{"ms-settings:display"}},
    {"nightlight", Open{"ms-settings:nightlight"}},
    {"battery", Open{"ms-settings:batterysaver"}},
    {"power", Open{"ms-settings:powersleep"}},
    {"datetime", Open{"ms-settings:dateandtime"}},
    {"lock", Lock{}},
    {"sleep", Sleep{}},
    {"restart", Start{{"shutdown", "/r", "/t", "0"}}},
    {"shutdown", Start{{"shutdown", "/s", "/t", "0"}}},
}};

base::Status start_hidden(platform::Processes& processes, const std::array<const char*, 4>& argv) {
  std::vector<std::string> args;
  for (const char* a : argv)
    if (a) args.emplace_back(a);
  QB_TRY_OK(processes.spawn_detached(args, true));
  return {};
}

}  // namespace

base::Status run_quick_action(platform::Platform& platform, std::string_view name) {
  for (const auto& e : kActions) {
    if (e.name != name) continue;
    if (const auto* c = std::get_if<Chord>(&e.action)) {
      // The shell may refuse the input; the action still counts as done.
      (void)send_win_chord(platform.input(), c->vk);
      return {};
    }
    if (const auto* o = std::get_if<Open>(&e.action)) return open_with_explorer(platform.processes(), o->target);
    // A refused lock reports the system's text of the failure with its code.
    if (std::holds_alternative<Lock>(e.action)) return platform.power().lock_workstation();
    // Asked of the power interface: the rundll32 form hibernates wherever hibernation is on.
    if (std::holds_alternative<Sleep>(e.action)) return platform.power().suspend();
    return start_hidden(platform.processes(), std::get<Start>(e.action).argv);
  }
  // The same text in every language.
  return base::err("acción desconocida");
}

int send_win_chord(platform::Input& input, std::uint16_t vk) {
  using K = platform::InputEvent::Kind;
  return input.send_input({{K::kKeyDown, platform::vk::kLWin}, {K::kKeyDown, vk}, {K::kKeyUp, vk}, {K::kKeyUp, platform::vk::kLWin}});
}

base::Status open_with_explorer(platform::Processes& processes, const std::string& target) {
  QB_TRY_OK(processes.spawn_detached({"explorer", target}, true));
  return {};
}

base::Status notch_shortcut(shell::Shell& shell, platform::Processes& processes) {
  std::string target;
  {
    auto s = state::app_state(shell).lock();
    target = s->config.shortcut_name;
  }
  target = std::string(base::trim_unicode_space(target));
  // The same text in every language.
  if (target.empty()) return base::err("Elige primero qué abrirá el botón (pestaña Isla)");
  // One argument whatever it holds: the command line quotes it, so a quote in it ends nothing.
  QB_TRY_OK(processes.spawn_detached({"explorer.exe", target}));
  return {};
}

}  // namespace isla
