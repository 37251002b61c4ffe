/*
 * Sends one request over libcurl and turns the outcome into a response or an error text with its
 * kind. send checks the address and headers before it loads the library, then sets up a fresh
 * handle and blocks until the transfer ends. Meanwhile curl calls on_write and on_progress, which
 * share a Transfer with send: they stop the transfer by their return value and leave the reason in
 * its flags. send reads those flags before curl's own code.
 */
#include "net/https_client.h"

#include <memory>

namespace net {
namespace {

// What the callbacks need of one send call. It lives on that call's stack and points at the
// request, so it is valid only until send returns.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  const Request* request = nullptr;
  CURL* handle = nullptr;
  std::string body;
  bool too_big = false;
  bool stopped = false;
};

// Returning fewer bytes than were given makes curl end the transfer with a write error, which says
// nothing of the cause. Hence a flag is set before each return of 0.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->request->stop.stop_requested()) {
    t->stopped = true;
    return 0;
  }
  // Tested before appending, so the body never grows past the limit: with max_bytes 1048576 an
  // answer of exactly that size passes and one byte more is refused.
  if (t->body.size() + n > t->request->max_bytes) {
    t->too_big = true;
    return 0;
  }
  t->body.append(data, n);
  if (t->request->on_chunk) {
    // Stays -1 when the service announces no length; the callback then gets no total.
    curl_off_t length = -1;
    t->curl->curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t->request->on_chunk(t->body.size(), length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  return n;
}

// curl calls this also while no data arrives, so a cancelled request ends even when on_write is
// not reached. A result other than 0 aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->request->stop.stop_requested()) return 0;
  t->stopped = true;
  return 1;
}

// The list has to be freed by the library that built it, so the deleter carries the function
// table.
struct SlistDeleter {
  const CurlLibrary* curl = nullptr;
  void operator()(curl_slist* l) const { curl->curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// No items give a null list, which send tests for before it sets the option. curl copies each
// string, so `items` need not outlive the list.
Slist slist_of(const CurlLibrary& curl, const std::vector<std::string>& items) {
  curl_slist* l = nullptr;
  for (const auto& s : items) l = curl.curl_slist_append(l, s.c_str());
  return Slist(l, {&curl});
}

// The header lines as curl takes them. A line break in a value would start a header of its
// own, so a header that holds one is refused; the value is not part of the error, as it may be
// a key.
base::Result<std::vector<std::string>> header_lines(const Request& request) {
  std::vector<std::string> lines;
  // The name is checked first because the error for a bad value quotes it.
  auto add = [&](const std::string& name, const std::string& value) -> base::Status {
    if (!valid_header_name(name)) return base::err("a request header name is not valid");
    if (!valid_header_value(value))
      return base::err("the request header " + name + (header_value_has_nul(value) ? " holds a NUL" : " holds a line break"));
    // curl drops a header given as "Name:" and sends an empty one given as "Name;".
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    return {};
  };
  // The first header that is refused ends the request; nothing has been sent by then.
  for (const auto& h : request.headers) QB_TRY_OK(add(h.name, h.value));
  if (request.body) {
    QB_TRY_OK(add("Content-Type", request.body->content_type));
    lines.push_back("Expect:");  // no wait for a "100 Continue" before the body
  }
  return lines;
}

// Spelled out by ranges so that the locale plays no part; bytes from 128 up are refused.
bool is_token_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The kind of a transfer that ended with `code`.
Failure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // An empty or cut-off answer counts as a dropped connection.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return Failure::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return Failure::kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return Failure::kInsecure;
    // Takes in, among others, too many redirects.
    default:
      return Failure::kOther;
  }
}

}  // namespace

bool valid_header_name(std::string_view name) {
  bool ok = !name.empty();
  for (unsigned char c : name) ok = ok && is_token_char(c);
  return ok;
}

bool valid_header_value(std::string_view value) {
  // The length is given because the literal holds a NUL, at which a plain C string would end.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool header_value_has_nul(std::string_view value) { return value.find('\0') != std::string_view::npos; }

// `curl_` is built from `hooks_`, which works because `hooks_` is declared, and so initialised,
// before it.
Client::Client(TestHooks hooks) : hooks_(std::move(hooks)), curl_(hooks_.library) {}

base::Result<Response> Client::send(const Request& request, Failure* failure) const {
  // Writes the kind only on failure; after a success the caller's variable keeps what it held.
  auto fail = [failure](Failure kind, std::string text) {
    if (failure) *failure = kind;
    return base::err(std::move(text));
  };
  if (request.url.rfind("https://", 0) != 0) return fail(Failure::kNotSent, "only https:// addresses are fetched");
  auto lines = header_lines(request);
  if (!lines) return fail(Failure::kNotSent, lines.error());
  auto loaded = curl_.get();
  if (!loaded) return fail(Failure::kNotSent, loaded.error());
  const CurlLibrary& curl = **loaded;

  // `loaded` is declared earlier and so destroyed later, which keeps the library in place for the
  // handle's cleanup.
  std::unique_ptr<CURL, void (*)(CURL*)> h(curl.curl_easy_init(), curl.curl_easy_cleanup);
  if (!h) return fail(Failure::kNotSent, "the HTTP client could not start");
  Transfer t;
  t.curl = &curl;
  t.request = &request;
  t.handle = h.get();
  char error[CURL_ERROR_SIZE] = "";
  const Slist headers = slist_of(curl, *lines);
  const Slist connect_to = slist_of(curl, hooks_.connect_to);

  CURL* c = h.get();
  curl.curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Applies to the redirects curl follows, which the check of the address above never sees.
  curl.curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl.curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl.curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its time limits, which would not do with several threads.
  curl.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  // curl takes 0 here as no limit at all.
  curl.curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  curl.curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.low_speed_bytes));
  curl.curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed_time.count()));
  // Lets curl refuse an answer early by its announced length; on_write counts the bytes for the
  // case that none was announced.
  curl.curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl.curl_easy_setopt(c, CURLOPT_USERAGENT, "Quillbeam");
  curl.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl.curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl.curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl.curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // curl leaves the progress function uncalled unless this is switched off.
  curl.curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (request.body) {
    curl.curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl does not copy these bytes; they stay valid because `request` outlives the transfer. The
    // size is set apart so that the body may hold NULs.
    curl.curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->bytes.data());
    curl.curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->bytes.size()));
  }
  if (headers) curl.curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (connect_to) curl.curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
  if (hooks_.ca_file) {
    curl.curl_easy_setopt(c, CURLOPT_CAINFO, hooks_.ca_file->c_str());
    // Without this a default certificate folder could still be trusted beside the given file.
    curl.curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode code = curl.curl_easy_perform(c);
  // The flags come before `code`, as curl reports both cases only as a write error or an abort by
  // a callback.
  if (t.stopped) return fail(Failure::kOther, "the transfer was cancelled");
  if (t.too_big || code == CURLE_FILESIZE_EXCEEDED)
    return fail(Failure::kTooLarge, "the answer is larger than " + std::to_string(request.max_bytes) + " bytes");
  // The buffer stays empty when curl has no detail to give; the general text for the code then
  // stands in.
  if (code != CURLE_OK) return fail(failure_of(code), std::string(error[0] ? error : curl.curl_easy_strerror(code)));
  long status = 0;
  curl.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // A redirect that is not followed ends here too, as "HTTP 302" for example.
  if (status < 200 || status > 299) return fail(Failure::kStatus, "HTTP " + std::to_string(status));
  return Response{status, std::move(t.body)};
}

}  // namespace net
