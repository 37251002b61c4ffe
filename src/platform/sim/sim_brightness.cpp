/*
 * Answers two PowerShell brightness scripts from a list of display levels. answer() passes a run
 * to respond(), which recognises the script, lets wait_turn() hold it while the sim is hung, then
 * reads or changes levels_. The levels, the hang and the count of waiting runs share mu_; the fail
 * point lies under core_.mu, and the two locks are taken one after the other, never together.
 */
#include "platform/sim/sim_brightness.h"

#include <charconv>
#include <chrono>

#include "platform/sim/core.h"

namespace sim {
using base::Json;
using Clock = std::chrono::steady_clock;

namespace {

// Compared as a whole in respond(), so a caller's read script must match it to the character.
constexpr std::string_view kReadScript =
    "(Get-CimInstance -Namespace root/WMI -ClassName WmiMonitorBrightness -ErrorAction SilentlyContinue | "
    "Select-Object -First 1).CurrentBrightness";
constexpr std::string_view kSetMarker = "-ClassName WmiMonitorBrightnessMethods";
constexpr std::string_view kStopMarker = "-ClassName WmiMonitorBrightnessMethods -ErrorAction Stop";
constexpr std::string_view kSetLevel = "-MethodName WmiSetBrightness -Arguments @{Timeout=0;Brightness=";

// The level the set script asks for, when the script is one.
std::optional<int> set_level(std::string_view script) {
  // "Brightness=70}" gives 70. The number must be followed directly by the brace, so "70.5}", an
  // empty value or one too large for int is not taken for a set script. "-5}" does parse, and
  // respond() then answers it with an error.
  if (script.find(kSetMarker) == std::string_view::npos) return std::nullopt;
  const auto at = script.find(kSetLevel);
  if (at == std::string_view::npos) return std::nullopt;
  const char* p = script.data() + at + kSetLevel.size();
  int level = -1;
  const auto [end, ec] = std::from_chars(p, script.data() + script.size(), level);
  if (ec != std::errc() || end == script.data() + script.size() || *end != '}') return std::nullopt;
  return level;
}

}  // namespace

SimBrightness::~SimBrightness() {
  std::unique_lock l(mu_);
  closing_ = true;
  cv_.notify_all();
  // Runs inside wait_turn() still use mu_ and cv_, so destruction waits until the last of them has
  // left.
  cv_.wait(l, [&] { return waiting_ == 0; });
}

void SimBrightness::set_levels(std::vector<int> levels) {
  {
    std::lock_guard l(mu_);
    levels_ = std::move(levels);
  }
  core_.notifier.notify();
}

std::vector<int> SimBrightness::levels() {
  std::lock_guard l(mu_);
  return levels_;
}

void SimBrightness::set_hung(bool hung) {
  {
    std::lock_guard l(mu_);
    hung_ = hung;
    cv_.notify_all();
  }
  core_.notifier.notify();
}

bool SimBrightness::wait_turn(const platform::RunRequest& req) {
  // A limit of 0 means none; time_point::max() marks that case and selects the plain wait below.
  const auto deadline = req.timeout_ms ? Clock::now() + std::chrono::milliseconds(req.timeout_ms) : Clock::time_point::max();
  std::unique_lock l(mu_);
  ++waiting_;
  bool in_time = true;
  while (hung_ && !closing_) {
    if (deadline == Clock::time_point::max()) {
      // hung_ is tested again after the timeout, so a hang lifted just as the limit passes still
      // counts as in time.
      cv_.wait(l);
    } else if (cv_.wait_until(l, deadline) == std::cv_status::timeout && hung_) {
      in_time = false;
      break;
    }
  }
  --waiting_;
  // Wakes the destructor, which may be waiting for the count to reach zero.
  cv_.notify_all();
  return in_time && !closing_;
}

std::optional<platform::RunOutput> SimBrightness::answer(const platform::RunRequest& req) {
  auto out = respond(req);
  // A command line that is not one of the two scripts changes nothing and sends no notice.
  if (out) core_.notifier.notify();
  return out;
}

std::optional<platform::RunOutput> SimBrightness::respond(const platform::RunRequest& req) {
  const auto& a = req.argv;
  if (a.size() != 5 || a[1] != "-NoProfile" || a[2] != "-NonInteractive" || a[3] != "-Command") return std::nullopt;
  const std::string& script = a[4];
  const auto level = set_level(script);
  if (!level && script != kReadScript) return std::nullopt;
  platform::RunOutput out;
  if (!wait_turn(req)) {
    out.exit_code = -1;
    out.timed_out = true;
    return out;
  }
  bool failed = false;
  {
    std::lock_guard l(core_.mu);
    // Asked only after the wait, so a run that times out does not reach the fail point.
    failed = core_.fail_now("brightness");
  }
  std::lock_guard l(mu_);
  if (!level) {
    // SilentlyContinue: a failure or a computer without the interface prints nothing.
    if (!failed && !levels_.empty()) out.out = std::to_string(levels_.front()) + "\r\n";
    return out;
  }
  // The error text names the first cause that holds: the fail point, then no display, then a level
  // outside 0 to 100. In all three cases the levels stay as they were.
  if (failed || levels_.empty() || *level < 0 || *level > 100) {
    out.err = failed ? "Get-CimInstance : Generic failure\r\n"
                     : (levels_.empty() ? "Get-CimInstance : Not supported\r\n" : "Invoke-CimMethod : Invalid parameter\r\n");
    // A script that stops at the error ends there; one that goes on still prints its last line.
    if (script.find(kStopMarker) != std::string::npos) {
      out.exit_code = 1;
    } else {
      out.out = "ok\r\n";
    }
    return out;
  }
  // Reading reports the first display, but setting changes them all: levels 80 and 40 set to 70
  // become 70 and 70.
  for (auto& v : levels_) v = *level;
  out.out = "ok\r\n";
  return out;
}

Json SimBrightness::snapshot() {
  std::lock_guard l(mu_);
  return {{"levels", levels_}, {"hung", hung_}, {"waiting", waiting_}};
}

}  // namespace sim
