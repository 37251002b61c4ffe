/*
 * Compares caller and owner byte for byte and, when they differ, returns an error whose text has
 * the command's name in place of {command}; a match gives an empty, successful status.
 */
#include "spot/caller_check.h"

#include <string>

#include "state/lang.h"

namespace spot {
namespace {

constexpr state::TextTriple kNotFromHere{"{command} isn't available from this window",
                                         "{command} no está disponible desde esta ventana",
                                         "{command} n'est pas disponible depuis cette fenêtre"};

}  // namespace

base::Status only_from(std::string_view caller, std::string_view owner, std::string_view command) {
  if (caller == owner) return {};
  return base::err(state::pick_text(kNotFromHere, {{"command", command}}));
}

}  // namespace spot
