/*
 * Turns the number of a failed connection attempt into an error in the UI language. A constant
 * table links known codes to texts, and connect_failure searches it, falls back to a general text
 * and appends the number in decimal. WLAN reason codes and Win32 errors share the table, so a new
 * row must not clash with a code of the other kind.
 */
#include "control/wifi_failure.h"

#include <string>

#include "state/lang.h"

namespace control {

namespace {

constexpr state::TextTriple kConnectFailed{"Couldn't connect", "No se pudo conectar", "Connexion impossible"};
constexpr state::TextTriple kWrongPassword{"Wrong password", "Contraseña incorrecta", "Mot de passe incorrect"};
constexpr state::TextTriple kOutOfRange{"The network isn't in range", "La red no está al alcance",
                                        "Le réseau est hors de portée"};
constexpr state::TextTriple kNetworkNoAnswer{"The network didn't answer in time", "La red no respondió a tiempo",
                                      "Le réseau n'a pas répondu à temps"};

// Points to all three translations, so the language is picked when the error is made and the table
// can stay constant.
struct Reason {
  std::uint32_t code;
  const state::TextTriple* text;
};

// WLAN_REASON_CODE_* values (and ERROR_TIMEOUT) that a person meets when joining a network.
constexpr Reason kReasons[] = {
    {0x2800D, &kWrongPassword},  // KEY_MISMATCH
    {0x48014, &kWrongPassword},  // MSMSEC_PSK_MISMATCH_SUSPECTED
    {0x28002, &kOutOfRange},     // NOT_VISIBLE
    {0x2800B, &kOutOfRange},     // NETWORK_NOT_AVAILABLE
    {1460, &kNetworkNoAnswer},          // ERROR_TIMEOUT: Windows never said how the attempt went
    {0x38003, &kNetworkNoAnswer},       // ASSOCIATION_TIMEOUT
    {0x38007, &kNetworkNoAnswer},       // SECURITY_TIMEOUT
    {0x48002, &kNetworkNoAnswer},       // MSMSEC_AUTH_START_TIMEOUT
    {0x48003, &kNetworkNoAnswer},       // MSMSEC_AUTH_SUCCESS_TIMEOUT
    {0x48004, &kNetworkNoAnswer},       // MSMSEC_KEY_START_TIMEOUT
    {0x48005, &kNetworkNoAnswer},       // MSMSEC_KEY_SUCCESS_TIMEOUT
};

}  // namespace

// For example, 0x2800D gives "Wrong password (163853)" in English, and 5, which has no row, gives
// "Couldn't connect (5)".
base::Error connect_failure(std::uint32_t code) {
  const state::TextTriple* text = &kConnectFailed;
  for (const auto& r : kReasons)
    if (r.code == code) text = r.text;
  return base::err(std::string(state::pick_text(*text)) + " (" + std::to_string(code) + ")");
}

}  // namespace control
