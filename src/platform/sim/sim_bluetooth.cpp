/*
 * Keeps the list of simulated paired devices and plays PowerShell's part when a run queries them.
 * Control operations reach pair(), connect(), remove() and set_answers() through
 * apply_bluetooth_control(); answer() recognises the query's command line, waits as the current
 * answers demand and then prints listing(). The devices, the answers and the count of waiting runs
 * share mu_, and cv_ wakes the waiting runs when the answers change. Changes are announced through
 * notifier_ after mu_ is released, so a reaction that calls snapshot() does not block on the
 * caller's lock.
 */
#include "platform/sim/sim_bluetooth.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/unicode.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"

namespace sim {
using base::Json;
using Clock = std::chrono::steady_clock;

namespace {

// The entries of the radio itself, which the query's filter leaves out.
constexpr std::pair<const char*, const char*> kAdapterEntries[] = {
    {"USB\\VID_8087&PID_0026\\5&1F2A3B4C&0&10", "Intel(R) Wireless Bluetooth(R)"},
    {"BTH\\MS_BTHPAN\\7&2D4E6F80&0&2", "Bluetooth Device (Personal Area Network)"},
};

// Ignores case, so "bthenum\dev_" matches too. The casts to unsigned char matter: toupper is
// undefined for most negative values, which the bytes of a UTF-8 text can be as plain char.
bool like_prefix(std::string_view id, std::string_view prefix) {
  if (id.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(id[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// A text as Windows PowerShell's ConvertTo-Json writes it, which also escapes < > & and '.
std::string ps_json_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

platform::RunOutput timed_out() {
  platform::RunOutput out;
  out.exit_code = -1;
  out.timed_out = true;
  return out;
}

}  // namespace

SimBluetooth::~SimBluetooth() {
  std::lock_guard l(mu_);
  closing_ = true;
  cv_.notify_all();
}

base::Result<std::string> SimBluetooth::pair(const std::string& name, bool le) {
  if (name.empty() || name.size() > 248 || !base::is_valid_utf8(name))
    return base::err("`name` must be 1 to 248 bytes of UTF-8");
  std::string id;
  {
    std::lock_guard l(mu_);
    char mac[16];
    // The address counter moves on with each pairing, so pairing again after a removal gives a new
    // id. The first device gets 0016B8A1C2D0, in both places of its id; paired() later tells the
    // kind from the id's prefix.
    std::snprintf(mac, sizeof mac, "%012llX", static_cast<unsigned long long>(next_address_++));
    id = le ? std::string("BTHLE\\DEV_") + mac + "\\7&31A2B3C4&0&" + mac
            : std::string("BTHENUM\\DEV_") + mac + "\\7&2A5C1E0F&0&BLUETOOTHDEVICE_" + mac;
    devices_.push_back({id, name, true});
  }
  notifier_.notify();
  return id;
}

base::Status SimBluetooth::connect(const std::string& id, bool connected) {
  {
    std::lock_guard l(mu_);
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.id == id; });
    if (it == devices_.end()) return base::err("no Bluetooth device " + id);
    it->connected = connected;
  }
  notifier_.notify();
  return {};
}

base::Status SimBluetooth::remove(const std::string& id) {
  {
    std::lock_guard l(mu_);
    // erase_if returns how many entries went; zero means an unknown id, which is an error and
    // sends no notice.
    if (!std::erase_if(devices_, [&](const Device& d) { return d.id == id; })) return base::err("no Bluetooth device " + id);
  }
  notifier_.notify();
  return {};
}

void SimBluetooth::set_answers(const Answers& a) {
  {
    std::lock_guard l(mu_);
    answers_ = a;
    // Wakes the runs already waiting in answer(), so that a lifted hang or a new delay applies to
    // them at once.
    cv_.notify_all();
  }
  notifier_.notify();
}

std::string SimBluetooth::listing() const {
  // Present (status OK) entries of the Bluetooth class, those of paired devices only.
  std::vector<std::string> names;
  // Neither adapter entry passes: "BTH\MS_BTHPAN" already differs from "BTHENUM" at its fourth
  // character.
  for (const auto& [id, name] : kAdapterEntries)
    if (like_prefix(id, "BTHENUM\\DEV_") || like_prefix(id, "BTHLE\\DEV_")) names.emplace_back(name);
  for (const auto& d : devices_)
    if (d.connected && (like_prefix(d.id, "BTHENUM\\DEV_") || like_prefix(d.id, "BTHLE\\DEV_"))) names.push_back(d.name);
  // The output has three shapes a reader must handle: nothing for no device, a bare string such as
  // "Mouse" for one, and an array such as ["Mouse","Pen"] for more.
  if (names.empty()) return "";
  if (names.size() == 1) return ps_json_string(names[0]) + "\r\n";
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + ps_json_string(names[i]);
  return out + "]\r\n";
}

std::optional<platform::RunOutput> SimBluetooth::answer(const platform::RunRequest& req) {
  const auto& a = req.argv;
  if (a.size() != 5 || a[3] != "-Command" || a[4].find("Get-PnpDevice -Class Bluetooth -Status OK") == std::string::npos ||
      a[4].find("ConvertTo-Json -Compress") == std::string::npos)
    return std::nullopt;
  const auto start = Clock::now();
  const auto deadline = req.timeout_ms ? start + std::chrono::milliseconds(req.timeout_ms) : start + std::chrono::hours(24 * 365);  // no limit
  {
    std::lock_guard l(mu_);
    // Counted and announced before the wait, so that snapshot() can show the run while it hangs.
    ++waiting_;
  }
  notifier_.notify();
  platform::RunOutput out;
  bool in_time = true;
  {
    // Slow or hung: waits for the delay and the lifted hang, or until the time limit ends the run.
    std::unique_lock l(mu_);
    // Each turn reads answers_ afresh but counts from the fixed start. A delay cut from 5000 to
    // 1000 ms when 2000 ms have passed answers right away; a delay of 5000 with a limit of 3000
    // times out at 3000. Readiness is tested before the deadline, so if both have passed when the
    // thread wakes, the run counts as finished.
    while (!closing_) {
      const auto ready = start + std::chrono::milliseconds(answers_.delay_ms);
      if (!answers_.hang && Clock::now() >= ready) break;
      if (Clock::now() >= deadline) {
        in_time = false;
        break;
      }
      cv_.wait_until(l, answers_.hang ? deadline : std::min(ready, deadline));
    }
    --waiting_;
    // The fault and the device list are read only now, after the wait, so changes made meanwhile
    // show in the output.
    if (!in_time) {
      out = timed_out();
    } else if (answers_.fault == "fail") {
      out.exit_code = 1;
      out.err = "Get-PnpDevice : Generic failure\r\n";
    } else if (answers_.fault == "garbage") {
      out.out = "Get-PnpDevice : The term 'Get-PnpDevice' is not recognized\r\n";
    } else {
      out.out = listing();
    }
  }
  notifier_.notify();
  return out;
}

SimBluetooth::Answers SimBluetooth::answers() {
  std::lock_guard l(mu_);
  return answers_;
}

Json SimBluetooth::snapshot() {
  std::lock_guard l(mu_);
  Json devices = Json::array();
  for (const auto& d : devices_) devices.push_back({{"id", d.id}, {"name", d.name}, {"connected", d.connected}});
  return {{"devices", std::move(devices)},
          {"answers", {{"delayMs", answers_.delay_ms}, {"hang", answers_.hang}, {"fault", answers_.fault}, {"waiting", waiting_}}}};
}

std::vector<SimBluetooth::Paired> SimBluetooth::paired() {
  std::lock_guard l(mu_);
  std::vector<Paired> out;
  // Disconnected devices are included, unlike in listing(). The result holds copies, so callers
  // can use it without mu_.
  for (const auto& d : devices_) out.push_back({d.id, d.name, like_prefix(d.id, "BTHLE\\DEV_"), d.connected});
  return out;
}

std::optional<base::Result<Json>> apply_bluetooth_control(SimPlatform& sim, std::string_view op, const Json& args) {
  auto& bt = sim.bluetooth();
  auto done = [](const base::Status& s) -> base::Result<Json> {
    if (!s) return base::err(s.error());
    return Json::object();
  };
  if (op == "bluetooth_pair") {
    auto name = get_string(args, "name");
    if (!name) return base::err(name.error());
    auto le = get_bool_or(args, "le", false);
    if (!le) return base::err(le.error());
    auto id = bt.pair(*name, *le);
    if (!id) return base::err(id.error());
    return Json{{"id", *id}};
  }
  if (op == "bluetooth_connect" || op == "bluetooth_remove") {
    auto id = get_string(args, "id");
    if (!id) return base::err(id.error());
    if (op == "bluetooth_remove") return done(bt.remove(*id));
    auto on = get_bool_or(args, "connected", true);
    if (!on) return base::err(on.error());
    return done(bt.connect(*id, *on));
  }
  if (op == "bluetooth_answers") {
    // Starts from the current answers so that omitted keys keep their values, and stores the
    // result only after all keys are checked: a bad `fault` leaves a valid `delayMs` unapplied
    // too.
    SimBluetooth::Answers a = bt.answers();
    if (args.contains("delayMs")) {
      auto ms = get_int(args, "delayMs");
      if (!ms) return base::err(ms.error());
      // Checked before the cast to unsigned, where -1 would turn into 4294967295.
      if (*ms < 0 || *ms > 600000) return base::err("`delayMs` must be from 0 to 600000");
      a.delay_ms = static_cast<std::uint32_t>(*ms);
    }
    auto hang = get_bool_or(args, "hang", a.hang);
    if (!hang) return base::err(hang.error());
    a.hang = *hang;
    if (args.contains("fault")) {
      auto fault = get_string(args, "fault");
      if (!fault) return base::err(fault.error());
      if (*fault != "none" && *fault != "fail" && *fault != "garbage")
        return base::err("`fault` must be none, fail or garbage");
      a.fault = *fault;
    }
    bt.set_answers(a);
    return Json::object();
  }
  return std::nullopt;
}

}  // namespace sim
