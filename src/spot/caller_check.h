// Commands that only one window's page may call (they start programs or power the machine off):
// asked from any other window they are refused, in the UI language, before anything is done.
#pragma once

#include <string_view>

#include "base/result.h"

namespace spot {

// Fails with "<command> isn't available from this window" (in the UI language) unless `caller`
// is `owner`.
base::Status only_from(std::string_view caller, std::string_view owner, std::string_view command);

}  // namespace spot
