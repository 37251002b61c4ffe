/*
 * Turns the raw text of requests (escapes, hosts, origins, ranges, queries and file paths) into
 * checked values, and prepares text that goes into pages. The functions keep no state between
 * calls, and input they cannot accept comes back as an empty optional or an error. For files,
 * open_in_scope is the way in: it has resolve_in_scope check the name, opens the file, and checks
 * the open file again with is_below. It expects text that percent_decode has already decoded,
 * because it does not look at escapes itself.
 */
#include "shell/web/http_util.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include <sodium.h>

#include "base/hex.h"
#include "base/path_text.h"

namespace shell::web {
namespace fs = std::filesystem;

// One bad escape fails the whole text. A "+" stays a plus, and "%00" becomes a real NUL byte,
// which resolve_in_scope refuses later.
std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // With "%" as the last character, i + 1 equals the size, so substr gives an empty text instead
    // of throwing, and the test below refuses it.
    const auto byte = base::from_hex(s.substr(i + 1, 2));
    if (!byte || byte->empty()) return std::nullopt;
    out += *byte;
    // Skips the two digits; the loop's own step skips the "%".
    i += 2;
  }
  return out;
}

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". keep_slash leaves the separators of a path
// readable.
std::string percent_encode(std::string_view s, bool keep_slash) {
  std::string out;
  // The bytes must be unsigned: isalnum is undefined for negative values other than EOF.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keep_slash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      base::append_hex(out, c, base::HexCase::kUpper);
    }
  }
  return out;
}

std::string random_token() {
  (void)sodium_init();  // once; every later call returns at once
  // 16 random bytes make a token of 32 hex digits.
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  return base::to_hex(bytes);
}

// The whole text has to match, port included: for port 8080, "localhost:8080" passes, but
// "localhost" and "a.localhost:8080" do not.
bool host_is_local(std::string_view host, std::uint16_t port) {
  const std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

std::string local_origin(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

// Both spellings count because a browser names the origin the way the page was opened. An empty
// origin or "null" matches neither.
bool origin_is(std::string_view origin, std::uint16_t port) {
  const std::string p = ":" + std::to_string(port);
  return origin == "http://127.0.0.1" + p || origin == "http://localhost" + p;
}

// Both ends of the result are inclusive. For 1000 bytes, "bytes=200-299" gives 200 to 299,
// "bytes=990-2000" gives 990 to 999 and "bytes=-100" gives 900 to 999. Malformed, multiple and
// unsatisfiable ranges all give nullopt, so the caller cannot tell them apart.
std::optional<ByteRange> parse_range(std::string_view h, std::uint64_t size) {
  constexpr std::string_view prefix = "bytes=";
  // An empty file has no last byte: size - 1 would wrap around further down.
  if (h.substr(0, prefix.size()) != prefix || size == 0) return std::nullopt;
  h.remove_prefix(prefix.size());
  if (h.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = h.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto num = [](std::string_view t, std::uint64_t& v) {
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the whole text, so "12x" fails, and from_chars reports a value too
    // large for 64 bits instead of wrapping.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
  };
  const auto a = h.substr(0, dash), b = h.substr(dash + 1);
  std::uint64_t first = 0, last = 0;
  if (a.empty()) {  // suffix: the last n bytes
    std::uint64_t n = 0;
    if (!num(b, n) || n == 0) return std::nullopt;
    // A suffix longer than the file means the whole file; without this test the subtraction would
    // wrap.
    first = n >= size ? 0 : size - n;
    last = size - 1;
  } else {
    if (!num(a, first) || first >= size) return std::nullopt;
    if (b.empty()) {
      last = size - 1;
    } else {
      if (!num(b, last) || last < first) return std::nullopt;
      last = std::min(last, size - 1);
    }
  }
  return ByteRange{first, last};
}

// Compares whole components, so "/data2/a" is not below "/data" as it would be by text prefix. It
// never touches the disk, so both paths must already be canonical.
bool is_below(const fs::path& real, const fs::path& real_root) {
  auto it = real.begin();
  for (auto r = real_root.begin(); r != real_root.end(); ++r, ++it) {
    if (it == real.end() || *it != *r) return false;
  }
  // With nothing left over the two paths are equal, and the root is not below itself.
  return it != real.end();
}

base::Result<fs::path> resolve_in_scope(std::string_view decoded, const fs::path& root) {
  // System calls take the path as a C string and would stop at the NUL, opening another name than
  // the one checked.
  if (decoded.find('\0') != std::string_view::npos) return base::err("the path holds a NUL byte");
  const fs::path p = base::to_path(decoded);
  if (!p.is_absolute()) return base::err("the path is not absolute");
  for (const auto& part : p) {
    // Refused even where the result would stay inside the folder.
    if (part == "." || part == "..") return base::err("the path holds a relative component");
  }
  std::error_code ec;
  // The root is resolved too, or a root reached through a link would never match the resolved
  // file.
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return base::err("the asset folder does not exist");
  // A link inside the folder becomes its target here, so one that leads outside fails is_below.
  const fs::path real = fs::canonical(p, ec);
  if (ec) return base::err("no such file");
  if (real == real_root) return base::err("the path is the asset folder itself");
  if (!is_below(real, real_root)) return base::err("the path is outside the asset scope");
  if (!fs::is_regular_file(real, ec)) return base::err("not a file");
  return real;
}

base::Result<ScopedFile> open_in_scope(std::string_view decoded, const fs::path& root) {
  QB_TRY(named, resolve_in_scope(decoded, root));
  // The names may have changed since they were checked: open without following a link at the
  // end, then judge the open file by where the system says it is.
  auto file = base::os::File::open(*named, base::os::File::Mode::kReadNoFollow);
  if (!file) return base::err("the file changed while it was opened");
  // Type and size are read from the open file, so they belong to what will be sent, not to
  // whatever the name points to by now.
  auto size = file->regular_file_size();
  if (!size) return base::err("not a file");
  QB_TRY(real, file->real_path());
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return base::err("the asset folder does not exist");
  if (!is_below(*real, real_root)) return base::err("the path is outside the asset scope");
  // The path handed back is the one the system reports for the open file, not the name that was
  // asked for.
  return ScopedFile{std::move(*file), *size, std::move(*real)};
}

std::string asset_content_type(const fs::path& p) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},      {".htm", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"}, {".css", "text/css"},         {".json", "application/json"},
      {".txt", "text/plain"},      {".svg", "image/svg+xml"},    {".png", "image/png"},
      {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},      {".gif", "image/gif"},
      {".webp", "image/webp"},     {".bmp", "image/bmp"},        {".ico", "image/x-icon"},
      {".tif", "image/tiff"},      {".tiff", "image/tiff"},      {".avif", "image/avif"},
      {".mp4", "video/mp4"},       {".m4v", "video/mp4"},        {".webm", "video/webm"},
      {".mov", "video/quicktime"}, {".mkv", "video/x-matroska"}, {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},       {".ogg", "audio/ogg"},        {".woff", "font/woff"},
      {".woff2", "font/woff2"},    {".ttf", "font/ttf"},         {".wasm", "application/wasm"},
  };
  // Only the last extension counts, in any case: "Photo.JPG" is image/jpeg, while "a.tar.gz" and a
  // name without an extension fall back to application/octet-stream.
  std::string ext = base::path_text(p.extension());
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

// A missing header and an empty one look the same. The view points into the request, so it must
// not outlive it.
std::string_view header(const Request& req, http::field f) {
  auto it = req.find(f);
  return it == req.end() ? std::string_view{} : std::string_view(it->value().data(), it->value().size());
}

std::string_view header(const Request& req, std::string_view name) {
  auto it = req.find(boost::beast::string_view(name.data(), name.size()));
  return it == req.end() ? std::string_view{} : std::string_view(it->value().data(), it->value().size());
}

std::string_view path_of(std::string_view target) {
  const auto q = target.find_first_of("?#");
  return q == std::string_view::npos ? target : target.substr(0, q);
}

// The first match wins: "x" in "/a?x=1&x=2" gives "1". A name without "=" gives an empty string,
// while an absent name or a bad escape in the value gives nullopt. Names are compared as written,
// without decoding.
std::optional<std::string> query_param(std::string_view target, std::string_view name) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view rest = target.substr(q + 1);
  if (auto h = rest.find('#'); h != std::string_view::npos) rest = rest.substr(0, h);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

StringResponse refuse(const Request& req, http::status s, std::string why) {
  return text_response(req, s, std::move(why) + "\n");
}

std::string script_safe_json(const base::Json& j) {
  std::string s = base::to_json(j), out;
  for (char c : s) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

std::string inject_after_head(std::string page, const std::string& html) {
  auto find_tag_end = [&](std::string_view tag) -> std::size_t {
    // Lower-casing byte by byte keeps the length, so a position found in the copy is valid in the
    // page.
    std::string lower(page.size(), '\0');
    std::transform(page.begin(), page.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t pos = 0;
    while ((pos = lower.find(tag, pos)) != std::string::npos) {
      // The character after the name tells "<head>" from "<header>": there it is "e", and the
      // search goes on.
      const char next = pos + tag.size() < lower.size() ? lower[pos + tag.size()] : '>';
      if (next == '>' || std::isspace(static_cast<unsigned char>(next))) {
        const auto end = lower.find('>', pos);
        return end == std::string::npos ? std::string::npos : end + 1;
      }
      pos += tag.size();
    }
    return std::string::npos;
  };
  std::size_t at = find_tag_end("<head");
  // Without a usable head tag the text goes after "<html …>", and failing that to the very start
  // of the page.
  if (at == std::string::npos) at = find_tag_end("<html");
  if (at == std::string::npos) at = 0;
  page.insert(at, html);
  return page;
}


}  // namespace shell::web
