/*
 * Finds newly present Bluetooth devices by comparing successive lists of names, then announces
 * them to the island. The feed loop runs the script, parses its JSON and hands the names to a
 * DeviceWatch that lives as long as the loop, so its memory starts empty with each run. Samples
 * skip the polling and join at announce_device, so they look to the page like real devices.
 */
#include "isla/devices.h"

#include <algorithm>

#include "base/json.h"
#include "base/unicode.h"
#include "isla/isla_state.h"
#include "state/app_state.h"
#include "state/events.h"

namespace isla {
namespace {

// Rows with fewer than five words leave the remaining views empty.
struct KindWords {
  const char* kind;
  std::array<std::string_view, 5> words;
};

constexpr std::array<KindWords, 4> kKinds = {{
    {"headphones", {"airpods", "buds", "head", "auricular", "casque"}},
    {"speaker", {"speaker", "altavoz", "enceinte"}},
    {"keyboard", {"keyboard", "teclado", "clavier"}},
    {"mouse", {"mouse", "ratón", "souris"}},
}};

// The process-wide counter of notch_test_device.
struct SampleCounter {
  std::atomic<std::uint32_t> next{0};
};

}  // namespace

// The first row with a match wins, so order matters: a name with both "head" and "keyboard" is
// headphones. Empty words must be skipped, since an empty text is found in any name and would make
// every device match the first row.
std::string device_kind(std::string_view name) {
  const std::string lower = base::to_lower_full(name);
  for (const auto& k : kKinds)
    for (auto w : k.words)
      if (!w.empty() && lower.find(w) != std::string::npos) return k.kind;
  return "device";
}

std::vector<std::string> device_names(std::string_view output) {
  auto json = base::parse_json(output, {.refuse_duplicate_keys = false});
  if (!json) return {};
  // ConvertTo-Json prints a single piped name as a bare text, not as an array of one.
  if (json->is_string()) return {json->get<std::string>()};
  std::vector<std::string> names;
  if (json->is_array())
    for (const auto& e : *json)
      if (e.is_string()) names.push_back(e.get<std::string>());
  return names;
}

std::vector<std::string> poll_device_names(platform::Processes& processes, std::chrono::milliseconds limit) {
  platform::RunRequest req;
  req.argv = {"powershell", "-NoProfile", "-NonInteractive", "-Command", std::string(kBluetoothScript)};
  req.no_window = true;
  req.timeout_ms = static_cast<std::uint32_t>(limit.count());
  auto run = processes.run(req);
  // A run ended by the limit may have printed only part of its output, so none of it is used.
  if (!run || run->timed_out) return {};
  return device_names(run->out);
}

// An empty poll after a filled one returns early and leaves previous_ as it was. With A and B
// remembered, the polls {} and then {A, B} announce nothing, where storing the empty list would
// have announced both again.
std::vector<state::DeviceInfo> DeviceWatch::poll(const std::vector<std::string>& names, Instant now) {
  // A poll that found nothing while devices were there is taken for a failed one.
  if (names.empty() && previous_ && !previous_->empty()) return {};
  std::vector<state::DeviceInfo> out;
  if (previous_) {
    for (const auto& name : names) {
      if (!previous_->empty() && std::find(previous_->begin(), previous_->end(), name) != previous_->end()) continue;
      if (auto it = announced_.find(name);
          it != announced_.end() && std::chrono::duration_cast<std::chrono::seconds>(now - it->second) < kDeviceRepeat)
        continue;
      // Recorded inside the loop, so a name listed twice in one poll is announced once. Whole
      // seconds are compared: a return after 599.9 s counts as 599 and stays silent, one after 600
      // s is announced.
      announced_[name] = now;
      out.push_back({name, device_kind(name), std::nullopt, ""});
    }
  }
  // Also keeps names held back by the repeat limit, so they are not announced later merely because
  // the limit ran out while they stayed connected.
  previous_ = names;
  return out;
}

void announce_device(shell::Shell& shell, const state::DeviceInfo& device) {
  state::emit_to(shell, "isla", state::event::kIslaDevice, state::device_json(device));
  hold_isla_open(shell, 5000, false);
}

void run_device_feed(const Env& env, std::stop_token stop, std::chrono::milliseconds script_limit) {
  DeviceWatch watch;
  while (env.clock.sleep_for(kDeviceTick, stop)) {
    {
      // The inner block releases the shared state's lock before the script runs, which can take up
      // to the whole script limit.
      auto data = state::app_state(env.shell).lock();
      if (!data->config.isla) continue;
    }
    const auto names = poll_device_names(env.platform.processes(), script_limit);
    for (const auto& device : watch.poll(names, env.clock.monotonic())) announce_device(env.shell, device);
  }
}

const std::array<state::DeviceInfo, 11>& sample_devices() {
  static const std::array<state::DeviceInfo, 11> kSamples = {{
      {"AirPods Pro", "headphones", 82, "L 82 % · R 85 % · Case 100 %"},
      {"AirPods Max", "headphones", 76, ""},
      {"Sony WH-1000XM5", "headphones", 64, ""},
      {"Sony WF-1000XM5", "headphones", 58, ""},
      {"Bose QuietComfort", "headphones", 71, ""},
      {"Beats Studio Pro", "headphones", 66, ""},
      {"JBL Tune 770", "headphones", 80, ""},
      {"Galaxy Buds2 Pro", "headphones", 55, ""},
      {"Altavoz JBL Flip", "speaker", 40, ""},
      {"Magic Keyboard", "keyboard", 70, ""},
      {"Magic Mouse", "mouse", 90, ""},
  }};
  return kSamples;
}

void notch_test_device(shell::Shell& shell) {
  auto counter = shell.state<SampleCounter>();
  if (!counter) {
    shell.manage<SampleCounter>(std::make_shared<SampleCounter>());
    // Read back from the shell instead of keeping the new object, so callers racing on the first
    // use count on the same registered counter.
    counter = shell.state<SampleCounter>();
  }
  const std::uint32_t i = counter->next.fetch_add(1);
  announce_device(shell, sample_devices()[i % sample_devices().size()]);
}

}  // namespace isla
