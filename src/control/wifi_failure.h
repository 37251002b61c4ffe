// Why Windows did not join a Wi-Fi network, in the words a person understands.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace control {

// The failure of a connection attempt, from the WLAN reason code Windows gave or the Win32 error
// of the call: the reason in words in the UI language for a wrong password, a network out of
// range or one that did not answer in time, else "Couldn't connect"; the code follows in
// parentheses as detail.
base::Error connect_failure(std::uint32_t code);

}  // namespace control
