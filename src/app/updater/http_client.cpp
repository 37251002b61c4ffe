#include "app/updater/http_client.h"

// The functions are called through pointers, which the header's checking macros would replace.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "base/os/shared_library.h"

namespace app::http {

// The list is expanded twice, once to declare the pointers and once to resolve them by name, so a
// function added here gets both.
#define QB_CURL_FUNCTIONS(X)                                                                           \
  X(curl_version_info) X(curl_global_init) X(curl_global_cleanup) X(curl_easy_init) X(curl_easy_cleanup) \
  X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_slist_append) \
  X(curl_slist_free_all)

// The loaded library, set up for transfers, and its functions as the header declares them.
struct CurlLibrary {
// The `::` is needed because the member has the same name as the function whose type it takes.
#define QB_CURL_POINTER(name) decltype(&::name) name = nullptr;
  QB_CURL_FUNCTIONS(QB_CURL_POINTER)
#undef QB_CURL_POINTER
  std::optional<base::os::SharedLibrary> library;
  // Stays false until curl_global_init has succeeded, so the destructor never calls a pointer that
  // was not resolved or undoes a start that failed.
  bool started = false;

  // The body runs before the members are destroyed, so `library` is still open when the clean-up
  // function inside it is called.
  ~CurlLibrary() {
    if (started) curl_global_cleanup();
  }
};

namespace {

base::Result<std::shared_ptr<const CurlLibrary>> load_curl(const std::vector<std::string>& names) {
  QB_TRY(lib, base::os::SharedLibrary::open(names));
  auto curl = std::make_shared<CurlLibrary>();
  // Collects the missing names instead of stopping at the first, so one error lists them all,
  // separated by commas.
  std::string missing;
#define QB_CURL_RESOLVE(name)                                               \
  curl->name = reinterpret_cast<decltype(curl->name)>(lib->symbol(#name)); \
  if (!curl->name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  QB_CURL_FUNCTIONS(QB_CURL_RESOLVE)
#undef QB_CURL_RESOLVE
  if (!missing.empty()) return base::err(lib->name() + " has no " + missing);
  // Options of the headers this was built with are refused by an older library, some silently.
  const curl_version_info_data* v = curl->curl_version_info(CURLVERSION_NOW);
  // The number packs major, minor and patch into one byte each, so 8.5.0 is 0x080500 and a plain
  // integer comparison puts versions in order.
  if (!v || v->version_num < LIBCURL_VERSION_NUM)
    return base::err(lib->name() + " is version " + (v ? v->version : "?") + ", older than " LIBCURL_VERSION);
  // From here the object owns the library, so the code behind the pointers stays loaded as long as
  // someone holds the shared pointer. If the start below fails, the object goes away and closes
  // the library without the global clean-up.
  curl->library.emplace(std::move(*lib));
  if (curl->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return base::err("it could not start");
  curl->started = true;
  return std::shared_ptr<const CurlLibrary>(std::move(curl));
}

// What the callbacks share with get. It lives on get's stack, which works because curl calls back
// only while curl_easy_perform is running.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  const Request* request = nullptr;
  CURL* handle = nullptr;
  std::string body;
  bool too_big = false;
  bool stopped = false;
};

// Returning a count other than the one received makes curl end the transfer with a write error;
// the flag set beforehand tells get the real reason.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->request->stop.stop_requested()) {
    t->stopped = true;
    return 0;
  }
  // Tested before appending, so the body never grows past the limit: with 1000 bytes held and a
  // limit of 1024, a chunk of 24 is taken and one of 25 is refused. This also covers answers that
  // announce no length.
  if (t->body.size() + n > t->request->max_bytes) {
    t->too_big = true;
    return 0;
  }
  t->body.append(data, n);
  if (t->request->on_chunk) {
    // curl reports -1 when the length is unknown, which is passed on as no total.
    curl_off_t length = -1;
    t->curl->curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t->request->on_chunk(t->body.size(), length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  return n;
}

// curl also calls this while no data arrives, so a stop request is noticed during connecting or a
// stall, when on_write is not called. A non-zero result aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->request->stop.stop_requested()) return 0;
  t->stopped = true;
  return 1;
}

// A list must be freed by the library that allocated it, so the deleter carries the library along.
struct SlistDeleter {
  const CurlLibrary* curl = nullptr;
  void operator()(curl_slist* l) const { curl->curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// curl copies each string into the list. No items give a null list, and get then leaves the option
// unset.
Slist slist_of(const CurlLibrary& curl, const std::vector<std::string>& items) {
  curl_slist* l = nullptr;
  for (const auto& s : items) l = curl.curl_slist_append(l, s.c_str());
  return Slist(l, {&curl});
}

}  // namespace

Client::Client(TestHooks hooks) : hooks_(std::move(hooks)) {}

Client::~Client() = default;

// Loading under the lock means simultaneous first transfers load the library once. A failure
// leaves `curl_` empty, so the next call tries again.
base::Result<std::shared_ptr<const CurlLibrary>> Client::library() const {
  std::lock_guard lock(mu_);
  if (!curl_) {
    const std::vector<std::string> names = !hooks_.library.empty()
                                               ? hooks_.library
                                               : std::vector<std::string>{base::os::library_file_name("curl", 4),
                                                                          base::os::library_file_name("curl")};
    auto loaded = load_curl(names);
    if (!loaded) return base::err("the HTTP client cannot be loaded: " + loaded.error());
    curl_ = std::move(*loaded);
  }
  return curl_;
}

base::Result<Response> Client::get(const Request& request) const {
  if (request.url.rfind("https://", 0) != 0) return base::err("only https:// addresses are fetched: " + request.url);
  QB_TRY(loaded, library());
  const CurlLibrary& curl = **loaded;

  // Declared after `loaded`, so the handle is cleaned up before this call gives up its share of
  // the library.
  std::unique_ptr<CURL, void (*)(CURL*)> h(curl.curl_easy_init(), curl.curl_easy_cleanup);
  if (!h) return base::err("the HTTP client could not start");
  Transfer t;
  t.curl = &curl;
  t.request = &request;
  t.handle = h.get();
  char error[CURL_ERROR_SIZE] = "";
  // curl keeps only a pointer to such a list, so both must live until curl_easy_perform has
  // returned.
  const Slist headers = slist_of(curl, request.headers);
  const Slist connect_to = slist_of(curl, hooks_.connect_to);

  CURL* c = h.get();
  curl.curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // The prefix test above sees only the first address; this holds redirects to https as well.
  curl.curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl.curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl.curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  curl.curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  curl.curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.low_speed_bytes));
  curl.curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed_time.count()));
  // Lets curl refuse an answer by its announced length before the body is read; on_write counts
  // what really arrives.
  curl.curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl.curl_easy_setopt(c, CURLOPT_USERAGENT, "Quillbeam");
  curl.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl.curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl.curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl.curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress reports are off by default, and without this on_progress would not be called.
  curl.curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (headers) curl.curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (connect_to) curl.curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
  if (hooks_.ca_file) {
    curl.curl_easy_setopt(c, CURLOPT_CAINFO, hooks_.ca_file->c_str());
    curl.curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode code = curl.curl_easy_perform(c);
  // The flags are read before the code, because curl reports a stop or an oversized body from the
  // callbacks only as an aborted transfer or a write error.
  if (t.stopped) return base::err("the transfer was cancelled");
  if (t.too_big || code == CURLE_FILESIZE_EXCEEDED)
    return base::err("the answer from " + request.url + " is larger than " + std::to_string(request.max_bytes) + " bytes");
  // The buffer holds the more detailed text but can stay empty; the general text for the code then
  // stands in.
  if (code != CURLE_OK) return base::err(std::string(error[0] ? error : curl.curl_easy_strerror(code)));
  long status = 0;
  curl.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // With redirects off, a 302 ends here as "HTTP 302".
  if (status < 200 || status > 299) return base::err("HTTP " + std::to_string(status));
  return Response{status, std::move(t.body)};
}

}  // namespace app::http
