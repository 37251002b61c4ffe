/*
 * Reads and sets display brightness by running short PowerShell scripts and judging them by what
 * they print. Both directions go through run_powershell, which reduces a failed start, a timeout
 * and blank output to the same empty result. Reading passes the text to parse_brightness; setting
 * first brings the slider value into range with brightness_level, then accepts nothing but "ok".
 */
#include "control/brightness.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kNotSettable{"This display doesn't allow changing brightness from Windows",
                                         "Esta pantalla no deja cambiar el brillo desde Windows",
                                         "Cet écran ne permet pas de régler la luminosité depuis Windows"};

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto b = s.find_first_not_of(kSpace);
  // Blank input must leave here, because the length computed below needs a first and a last
  // visible character.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

}  // namespace

std::optional<std::string> run_powershell(platform::Processes& processes, const std::string& script,
                                          std::chrono::milliseconds limit) {
  platform::RunRequest req;
  req.argv = {"powershell", "-NoProfile", "-NonInteractive", "-Command", script};
  req.no_window = true;
  // The count is signed and the field is not: a limit of -5 ms would wrap to over four billion, so
  // anything below 1 becomes 1.
  req.timeout_ms = static_cast<std::uint32_t>(std::max<std::int64_t>(1, limit.count()));
  auto run = processes.run(req);
  // The exit code is not consulted; a script has to show its failure by what it prints or leaves
  // out.
  if (!run || run->timed_out) return std::nullopt;
  const std::string text(trim(base::utf8_lossy(run->out)));
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::uint32_t> parse_brightness(std::string_view output) {
  // Without a line break, find gives npos and substr keeps the whole text. Trimming also removes
  // the "\r" of a Windows line end, so "75\r\n30" yields "75".
  std::string_view line = trim(output.substr(0, output.find('\n')));
  // from_chars does not accept a plus sign, so one is removed; a second one fails the digit check.
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  // Digits alone can still overflow: "4294967296" is one past the 32-bit maximum and yields none.
  if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return v;
}

std::uint32_t brightness_level(double value) {
  const double r = std::round(value);
  // Written as a negated comparison so that NaN, which compares false with everything, also ends
  // as 0.
  if (!(r > 0)) return 0;
  // The upper bound is tested before the cast, since converting a double too large for the integer
  // type is undefined. 49.5 gives 50, and 250 gives 100.
  return r >= 100 ? 100 : static_cast<std::uint32_t>(r);
}

std::string set_brightness_script(std::uint32_t level) {
  // Stops at the first error, so that "ok" means every display took the level; a computer
  // without the interface has nothing to set and fails too.
  return "$m = @(Get-CimInstance -Namespace root/WMI -ClassName WmiMonitorBrightnessMethods -ErrorAction Stop); "
         "if ($m.Count -eq 0) { exit 1 }; "
         "$m | Invoke-CimMethod -MethodName WmiSetBrightness -Arguments @{Timeout=0;Brightness=" +
         std::to_string(level) + "} -ErrorAction Stop | Out-Null; 'ok'";
}

std::optional<std::uint32_t> read_brightness(platform::Processes& processes, std::chrono::milliseconds limit) {
  const auto out = run_powershell(processes, std::string(kReadBrightnessScript), limit);
  if (!out) return std::nullopt;
  return parse_brightness(*out);
}

base::Status set_brightness(platform::Processes& processes, double value, std::chrono::milliseconds limit) {
  const auto out = run_powershell(processes, set_brightness_script(brightness_level(value)), limit);
  // An empty optional also differs from "ok", so a timeout and a refused level give the same error
  // text.
  if (out != "ok") return state::text_error(kNotSettable);
  return {};
}

}  // namespace control
