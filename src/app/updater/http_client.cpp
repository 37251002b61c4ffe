#include "app/updater/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace app::http {
namespace {

struct Transfer {
  const Request* request = nullptr;
  CURL* handle = nullptr;
  std::string body;
  bool too_big = false;
  bool stopped = false;
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->request->stop.stop_requested()) {
    t->stopped = true;
    return 0;
  }
  if (t->body.size() + n > t->request->max_bytes) {
    t->too_big = true;
    return 0;
  }
  t->body.append(data, n);
  if (t->request->on_chunk) {
    curl_off_t length = -1;
    curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t->request->on_chunk(t->body.size(), length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->request->stop.stop_requested()) return 0;
  t->stopped = true;
  return 1;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist slist_of(const std::vector<std::string>& items) {
  curl_slist* l = nullptr;
  for (const auto& s : items) l = curl_slist_append(l, s.c_str());
  return Slist(l);
}

}  // namespace

base::Result<Response> Client::get(const Request& request) const {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (request.url.rfind("https://", 0) != 0) return base::err("only https:// addresses are fetched: " + request.url);

  std::unique_ptr<CURL, void (*)(CURL*)> h(curl_easy_init(), curl_easy_cleanup);
  if (!h) return base::err("the HTTP client could not start");
  Transfer t;
  t.request = &request;
  t.handle = h.get();
  char error[CURL_ERROR_SIZE] = "";
  const Slist headers = slist_of(request.headers);
  const Slist connect_to = slist_of(hooks_.connect_to);

  CURL* c = h.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.low_speed_bytes));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed_time.count()));
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Quillbeam");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (connect_to) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
  if (hooks_.ca_file) {
    curl_easy_setopt(c, CURLOPT_CAINFO, hooks_.ca_file->c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode code = curl_easy_perform(c);
  if (t.stopped) return base::err("the transfer was cancelled");
  if (t.too_big || code == CURLE_FILESIZE_EXCEEDED)
    return base::err("the answer from " + request.url + " is larger than " + std::to_string(request.max_bytes) + " bytes");
  if (code != CURLE_OK) return base::err(std::string(error[0] ? error : curl_easy_strerror(code)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return base::err("HTTP " + std::to_string(status));
  return Response{status, std::move(t.body)};
}

}  // namespace app::http
