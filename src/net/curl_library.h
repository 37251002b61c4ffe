// libcurl, loaded at the first transfer rather than with the program: most runs make their
// first request long after start-up, and the library with its TLS stack is a large part of what
// a process loads.
#pragma once

// The functions are called through pointers, which the header's checking macros would replace.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/os/shared_library.h"
#include "base/result.h"

namespace net {

#define QB_CURL_FUNCTIONS(X)                                                                           \
  X(curl_version_info) X(curl_global_init) X(curl_global_cleanup) X(curl_easy_init) X(curl_easy_cleanup) \
  X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_slist_append) \
  X(curl_slist_free_all)

// The loaded library, set up for transfers, and its functions as the header declares them.
struct CurlLibrary {
#define QB_CURL_POINTER(name) decltype(&::name) name = nullptr;
  QB_CURL_FUNCTIONS(QB_CURL_POINTER)
#undef QB_CURL_POINTER
  std::optional<base::os::SharedLibrary> library;
  bool started = false;

  CurlLibrary() = default;
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  ~CurlLibrary();
};

// Loads the first of `names` that loads and is at least as new as the headers built with.
base::Result<std::shared_ptr<const CurlLibrary>> load_curl(const std::vector<std::string>& names);

// Loads once, on the first call that needs it; a failed load is tried again next time.
// Thread-safe.
class LazyCurl {
 public:
  // The system's library when `names` is empty.
  explicit LazyCurl(std::vector<std::string> names = {});
  base::Result<std::shared_ptr<const CurlLibrary>> get() const;

 private:
  std::vector<std::string> names_;
  mutable std::mutex mu_;
  mutable std::shared_ptr<const CurlLibrary> curl_;
};

}  // namespace net
