/*
 * Keeps a table of injected faults by call name. set() checks the name, the kind and the ranges
 * before it stores a fault, so a refused request leaves the table as it was. take() hands out a
 * copy and counts the entry down; sim_async in the header turns such a copy into an operation that
 * fails, waits or never completes.
 */
#include "platform/sim/device_faults.h"

#include <algorithm>

#include "platform/sim/json_util.h"

namespace sim {
using base::Json;

namespace {

constexpr std::pair<std::string_view, DeviceFault::Kind> kKinds[] = {
    {"fail", DeviceFault::Kind::kFail}, {"delay", DeviceFault::Kind::kDelay}, {"hang", DeviceFault::Kind::kHang}};

std::string_view kind_name(DeviceFault::Kind k) {
  for (const auto& [name, kind] : kKinds)
    if (kind == k) return name;
  return "fail";
}

}  // namespace

std::string fault_text(std::string_view call) { return platform::hresult_text(std::string(call) + " failed", 0x80004005); }

base::Status DeviceFaults::set(const Json& args) {
  QB_TRY(call, get_string(args, "call"));
  if (std::find(calls_.begin(), calls_.end(), *call) == calls_.end()) {
    std::string known;
    for (auto c : calls_) known += (known.empty() ? "" : ", ") + std::string(c);
    return base::err("unknown call `" + *call + "` (known: " + known + ")");
  }
  QB_TRY(kind, get_string(args, "kind"));
  // Tested before the lookup because "none" is not in kKinds. Lifting a fault that was not set
  // succeeds too.
  if (*kind == "none") {
    faults_.erase(*call);
    return {};
  }
  const auto* k = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& e) { return e.first == *kind; });
  if (k == std::end(kKinds)) return base::err("`kind` must be fail, delay, hang or none");
  DeviceFault f;
  f.kind = k->second;
  const auto ms = args.contains("ms") ? get_int(args, "ms") : base::Result<long long>(0);
  const auto count = args.contains("count") ? get_int(args, "count") : base::Result<long long>(-1);
  // A value that cannot be read gets the same message as one out of range.
  if (!ms || *ms < 0 || *ms > 600000) return base::err("`ms` must be from 0 to 600000");
  if (!count || *count < -1 || *count == 0 || *count > 1000000) return base::err("`count` must be -1 (every call) or 1 to 1000000");
  f.delay = std::chrono::milliseconds(*ms);
  f.count = static_cast<int>(*count);
  faults_[*call] = f;
  return {};
}

std::optional<DeviceFault> DeviceFaults::take(std::string_view call) {
  auto it = faults_.find(call);
  if (it == faults_.end()) return std::nullopt;
  const DeviceFault f = it->second;
  // A count of -1 skips the countdown and stays in force. With a count of 2, the first take leaves
  // 1 and the second removes the entry.
  if (it->second.count > 0 && --it->second.count == 0) faults_.erase(it);
  return f;
}

Json DeviceFaults::json() const {
  Json out = Json::object();
  for (const auto& [call, f] : faults_)
    out[call] = {{"kind", kind_name(f.kind)}, {"ms", f.delay.count()}, {"count", f.count}};
  return out;
}

}  // namespace sim
