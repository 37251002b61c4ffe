// The Wi-Fi and Bluetooth radios: listing them, the state of one kind and switching one on or off.
#pragma once

#include <chrono>
#include <optional>

#include "base/result.h"
#include "platform/radios.h"

namespace control {

// The time each wait on a Windows device operation may take.
inline constexpr std::chrono::milliseconds kDeviceWait{5000};

// The radios in Windows' order; empty when they cannot be read. Runs on the caller's thread.
platform::RadioList list_radios(platform::RadioApi& api, std::chrono::milliseconds limit = kDeviceWait);

// The first radio of the RadioKind `kind`: true when it is on, false when it is in any other
// state or its state cannot be read, nullopt when there is none.
std::optional<bool> radio_state(const platform::RadioList& radios, int kind);

// Switches the first radio of kind 2k + 1 (k 0: Wi-Fi, 1: Bluetooth) on a thread of its own.
// Fails with the UI language's text when there is no such radio or Windows refused the change,
// with the platform's error text when the call or its wait failed, and with "error" when the
// thread ended abnormally.
base::Status set_radio(platform::RadioApi& api, int k, bool on, std::chrono::milliseconds limit = kDeviceWait);
// The body of that thread.
base::Status set_radio_thread(platform::RadioApi& api, int k, bool on, std::chrono::milliseconds limit = kDeviceWait);

}  // namespace control
