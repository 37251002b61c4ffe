/*
 * Reads one JSON operation into a SimFigures value and hands it to the sim's system-information
 * reader in a single step. The small readers at the top check type and sign, list_arg applies one
 * of them to every element of a list, and figures_arg joins the results. The first error ends the
 * whole operation, so the reader never receives half of a request.
 */
#include "platform/sim/sim_figures_control.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_system_info.h"

namespace sim {
namespace {

using base::Json;

// The sign is tested while the value is still signed; cast first, -1 would become
// 18446744073709551615. Zero is accepted.
base::Result<std::uint64_t> bytes_arg(const Json& obj, const char* key) {
  QB_TRY(v, get_int(obj, key));
  if (*v < 0) return base::err(std::string("`") + key + "` must not be negative");
  return static_cast<std::uint64_t>(*v);
}

base::Result<double> number_arg(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return base::err(std::string("`") + key + "` must be a number");
  return it->get<double>();
}

// A list of `key`'s objects, each read by `read`.
template <typename T>
base::Result<std::vector<T>> list_arg(const Json& args, const char* key, const std::function<base::Result<T>(const Json&)>& read) {
  // The key must be present, since looking up a missing key in a const object is not allowed;
  // callers test contains first.
  const Json& list = args[key];
  if (!list.is_array()) return base::err(std::string("`") + key + "` must be a list");
  std::vector<T> out;
  for (const auto& e : list) {
    if (!e.is_object()) return base::err(std::string("`") + key + "` must hold objects");
    auto item = read(e);
    // The list's name goes in front of the element's own error, so a bad `total` in a disk reads
    // "disks: `total` must not be negative". The elements read so far are dropped.
    if (!item) return base::err(std::string(key) + ": " + item.error());
    out.push_back(std::move(*item));
  }
  return out;
}

base::Result<SimFigures> figures_arg(const Json& args) {
  // Fields are assigned only for keys that are present; the rest keep their initial state, which
  // is how the reader tells a left-out figure from a given one such as `cpu` 0.
  SimFigures f;
  if (args.contains("cpu")) {
    QB_TRY(cpu, number_arg(args, "cpu"));
    // Both ends are allowed, so 0 and 100 pass and 100.5 is refused.
    if (*cpu < 0 || *cpu > 100) return base::err("`cpu` must be from 0 to 100");
    f.cpu = static_cast<float>(*cpu);
  }
  if (args.contains("logicalProcessors")) {
    QB_TRY(n, bytes_arg(args, "logicalProcessors"));
    f.logical_processors = static_cast<std::size_t>(*n);
  }
  if (args.contains("memory")) {
    // Checked before its members are read, as they are looked up inside it. Once `memory` is
    // given, both `total` and `available` are required.
    if (!args["memory"].is_object()) return base::err("`memory` must be an object");
    QB_TRY(total, bytes_arg(args["memory"], "total"));
    QB_TRY(available, bytes_arg(args["memory"], "available"));
    f.memory = platform::MemoryFigures{*total, *available};
  }
  if (args.contains("disks")) {
    // The element type is spelled out because a lambda does not let the compiler deduce T through
    // std::function.
    QB_TRY(disks, list_arg<platform::DiskFigures>(args, "disks", [](const Json& e) -> base::Result<platform::DiskFigures> {
      QB_TRY(mount, get_string(e, "mount"));
      QB_TRY(total, bytes_arg(e, "total"));
      QB_TRY(free, bytes_arg(e, "free"));
      return platform::DiskFigures{*mount, *total, *free};
    }));
    f.disks = std::move(*disks);
  }
  if (args.contains("networks")) {
    QB_TRY(nets, list_arg<platform::NetworkCounters>(args, "networks", [](const Json& e) -> base::Result<platform::NetworkCounters> {
      QB_TRY(name, get_string(e, "name"));
      QB_TRY(received, bytes_arg(e, "received"));
      QB_TRY(transmitted, bytes_arg(e, "transmitted"));
      return platform::NetworkCounters{*name, *received, *transmitted};
    }));
    f.networks = std::move(*nets);
  }
  if (args.contains("sensors")) {
    QB_TRY(sensors, list_arg<platform::SensorReading>(args, "sensors", [](const Json& e) -> base::Result<platform::SensorReading> {
      QB_TRY(label, get_string(e, "label"));
      QB_TRY(celsius, number_arg(e, "celsius"));
      return platform::SensorReading{*label, static_cast<float>(*celsius)};
    }));
    f.sensors = std::move(*sensors);
  }
  return f;
}

}  // namespace

std::optional<base::Result<Json>> apply_figures_control(SimPlatform& sim, std::string_view op, const Json& args) {
  if (op != "system_figures") return std::nullopt;
  QB_TRY(figures, figures_arg(args));
  // The whole set is handed over each time, not merged here with an earlier one: after {cpu: 50},
  // a call with only `disks` carries no cpu figure.
  sim.system_figures().set_figures(std::move(*figures));
  return Json::object();
}

}  // namespace sim
