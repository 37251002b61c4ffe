/*
 * Answers with the weather cached for the shell, and triggers the device test, both directly on
 * the loop.
 */
#include "app/commands/rows.h"
#include "isla/devices.h"
#include "isla/weather.h"

namespace app::commands {

std::vector<Row> notchx_rows() {
  return {
      row<>("notchx_weather", Run::kLoop, {}, [](Context& c) { return isla::cached_weather_json(c.shell); }),
      row<>("notch_test_device", Run::kLoop, {}, [](Context& c) { isla::notch_test_device(c.shell); }),
  };
}

}  // namespace app::commands
