/*
 * Opens libcurl at run time, fills a table of its functions and starts it, then shares that one
 * table among the callers. A library is handed out only after its functions, its version and its
 * global start have been checked, in that order.
 */
#include "net/curl_library.h"

namespace net {

// Runs before the members are destroyed, so the library is still loaded for this call.
CurlLibrary::~CurlLibrary() {
  if (started) curl_global_cleanup();
}

base::Result<std::shared_ptr<const CurlLibrary>> load_curl(const std::vector<std::string>& names) {
  QB_TRY(lib, base::os::SharedLibrary::open(names));
  auto curl = std::make_shared<CurlLibrary>();
  // Gathers the names of all absent functions, so that one error lists them together.
  std::string missing;
#define QB_CURL_RESOLVE(name)                                               \
  curl->name = reinterpret_cast<decltype(curl->name)>(lib->symbol(#name)); \
  if (!curl->name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  QB_CURL_FUNCTIONS(QB_CURL_RESOLVE)
#undef QB_CURL_RESOLVE
  if (!missing.empty()) return base::err(lib->name() + " has no " + missing);
  // Options of the headers this was built with are refused by an older library, some silently.
  const curl_version_info_data* v = curl->curl_version_info(CURLVERSION_NOW);
  if (!v || v->version_num < LIBCURL_VERSION_NUM)
    return base::err(lib->name() + " is version " + (v ? v->version : "?") + ", older than " LIBCURL_VERSION);
  // The function pointers are good only while the library stays loaded, so it lives in the same
  // object.
  curl->library.emplace(std::move(*lib));
  if (curl->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return base::err("it could not start");
  curl->started = true;
  return std::shared_ptr<const CurlLibrary>(std::move(curl));
}

LazyCurl::LazyCurl(std::vector<std::string> names) : names_(std::move(names)) {
  if (names_.empty()) names_ = {base::os::library_file_name("curl", 4), base::os::library_file_name("curl")};
}

base::Result<std::shared_ptr<const CurlLibrary>> LazyCurl::get() const {
  // Held during the load too, so that callers arriving together wait for one load.
  std::lock_guard lock(mu_);
  if (!curl_) {
    auto loaded = load_curl(names_);
    if (!loaded) return base::err("the HTTP client cannot be loaded: " + loaded.error());
    curl_ = std::move(*loaded);
  }
  return curl_;
}

}  // namespace net
