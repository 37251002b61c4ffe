/*
 * Decodes base64 text into a byte string through libsodium, after trimming white space at the end.
 */
#include "app/base64.h"

#include <sodium.h>

namespace app {

base::Result<std::string> decode_base64(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  // Initialised once, on the first call; a failure makes later calls fail too.
  static const bool ready = sodium_init() >= 0;
  // Room to spare: 8 characters reserve 9 bytes, then shrink to `len`.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  if (!ready || sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                                  nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return base::err("invalid base64");
  out.resize(len);
  return out;
}

}  // namespace app
