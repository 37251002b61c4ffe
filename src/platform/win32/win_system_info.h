// The SystemInfo area: GetSystemTimes for the processor, GlobalMemoryStatusEx, GetIfTable2, the
// volumes' GetDiskFreeSpaceExW and the process snapshot with each process's times and working
// set. The thermal zones are read through WMI on Windows, which this side does not do yet: it
// lists no sensors.
#pragma once

#include "platform/system_info.h"

namespace win32 {

class WinSystemInfo final : public platform::SystemInfo {
 public:
  std::unique_ptr<platform::SystemReader> new_reader() override;
};

}  // namespace win32
