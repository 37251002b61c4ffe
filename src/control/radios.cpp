/*
 * Reads and changes the first radio of a kind through the platform's asynchronous calls, each
 * waited for by await within a limit. Listing turns a failure into an empty list, while a change
 * returns the reason as its status. set_radio runs on a thread of its own, so a change does not
 * queue behind the snapshot reads on the radio worker.
 */
#include "control/radios.h"

#include "control/device_thread.h"
#include "state/lang.h"

namespace control {

namespace {

constexpr state::TextTriple kNoRadio{"This computer doesn't have that connection", "Este equipo no tiene esa conexión",
                                     "Cet ordinateur n'a pas cette connexion"};
constexpr state::TextTriple kRefused{"Windows didn't allow changing this connection",
                                     "Windows no permitió cambiar esta conexión",
                                     "Windows n'a pas permis de changer cette connexion"};

template <class T>
base::Result<T> await(base::Result<platform::Async<T>> started, std::chrono::milliseconds limit) {
  if (!started) return base::err(started.error());
  // A start can succeed and still hold a null operation, which must not be dereferenced.
  if (!*started) return base::err("the call gave no operation");
  return (*started)->wait_for(limit);
}

}  // namespace

platform::RadioList list_radios(platform::RadioApi& api, std::chrono::milliseconds limit) {
  // Whatever access Windows grants, the radios can still be read.
  (void)await(api.request_access(), limit);
  auto radios = await(api.get_radios(), limit);
  if (!radios) return {};
  return std::move(*radios);
}

std::optional<bool> radio_state(const platform::RadioList& radios, int kind) {
  for (const auto& r : radios) {
    if (!r) continue;
    auto k = r->kind();
    if (!k || *k != kind) continue;
    auto s = r->state();
    // A radio whose state cannot be read counts as off; none is left for a kind that was not
    // found.
    return s && *s == platform::kRadioOn;
  }
  return std::nullopt;
}

base::Status set_radio_thread(platform::RadioApi& api, int k, bool on, std::chrono::milliseconds limit) {
  const auto radios = list_radios(api, limit);
  platform::Radio* radio = nullptr;
  for (const auto& r : radios) {
    if (!r) continue;
    auto kind = r->kind();
    // control_set passes 0 for Wi-Fi and 1 for Bluetooth, which gives the kinds 1 and 3.
    if (kind && *kind == 2 * k + 1) {
      // Borrowed from radios, which lives until the function returns.
      radio = r.get();
      break;
    }
  }
  if (!radio) return state::text_error(kNoRadio);
  auto access = await(radio->set_state(on ? platform::kRadioOn : platform::kRadioOff), limit);
  if (!access) return base::err(access.error());
  if (*access != platform::kRadioAccessAllowed) return state::text_error(kRefused);
  return {};
}

// The access request, the list and the change each wait up to the limit, so 5000 ms can hold the
// caller for about 15 s.
base::Status set_radio(platform::RadioApi& api, int k, bool on, std::chrono::milliseconds limit) {
  auto r = run_device_thread<base::Status>("set_radio", [&] { return set_radio_thread(api, k, on, limit); });
  if (!r) return base::err("error");
  return *r;
}

}  // namespace control
