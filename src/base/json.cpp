/*
 * Writes JSON values as text by hand and reads JSON text strictly. Writing walks a value
 * recursively in write, which appends to one output string and hands strings, integers and floats
 * to their own helpers. Reading first tries the quick scanner when no per-role callbacks are set;
 * if that gives up, nlohmann's parser drives StrictSax, which builds the value on a stack of open
 * containers and records the reason for a failure.
 */
#include "base/json.h"

#include "base/json_scan.h"
#include "base/json_string.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace base {
namespace {

// Shortest digits and decimal exponent of a finite, non-zero |v|: v = digits * 10^exp.
void shortest_digits(double v, std::string& digits, int& exp10) {
  // Scientific to_chars without a precision gives the fewest digits that read back as the same
  // double. 1250 comes out as "1.25e+03", so digits is "125" and exp10 is 3 - 3 + 1 = 1.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int sci_exp = 0;
  // from_chars accepts a leading minus but no plus, so a plus is stepped over first.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), sci_exp);
  digits.clear();
  for (char c : mant)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exp10 = sci_exp - static_cast<int>(digits.size()) + 1;
}

void write_number_float(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // -0.0 == 0 holds, so the sign has to be asked for with signbit.
  if (v == 0) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  if (v < 0) {
    out += '-';
    v = -v;
  }
  std::string d;
  int k = 0;
  shortest_digits(v, d, k);
  const int len = static_cast<int>(d.size());
  const int kk = len + k;  // position of the decimal point
  // The layout follows from kk. 1250 has d "125", k 1 and kk 4, giving "1250.0"; 12.5 has kk 2 and
  // is split inside its digits; 0.00125 has kk -2, so two zeros go before "125"; 1e16 has kk 17
  // and takes the exponent form. The ".0" keeps a whole float from reading back as an integer.
  if (k >= 0 && kk <= 16) {
    out += d;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(d, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(d, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += d;
  } else {
    out += d[0];
    if (len > 1) {
      out += '.';
      out.append(d, 1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
}

// nlohmann's escaping of one string, without its float formatting; the quick way below gives
// the same text for well-formed UTF-8 and leaves the rest to it.
void write_string(std::string& out, const std::string& s) {
  // Remembers where this string starts, so that the fallback below can take back just its own
  // output and leave what the caller had already written.
  const std::size_t mark = out.size();
  out += '"';
  const char* p = s.data();
  const char* const end = p + s.size();
  // `run` is the start of the bytes not yet copied. Plain and multi-byte characters only move p;
  // the stretch is appended in one go when an escape or the end is reached.
  const char* run = p;
  while (p != end) {
    const auto c = static_cast<unsigned char>(*p);
    if (detail::plain_in_string(c)) {
      p += detail::plain_run(p, end);
      continue;
    }
    if (c >= 0x80) {
      const std::size_t n = detail::utf8_sequence(p, end);
      // Broken UTF-8: the text written so far is dropped and nlohmann writes the whole string
      // again, putting a replacement character where bytes are invalid instead of throwing.
      if (n == 0) {
        out.resize(mark);
        out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
      }
      p += n;
      continue;
    }
    out.append(run, p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(u, sizeof u);
      }
    }
    // The next stretch starts after the escaped byte, which would otherwise be copied raw as well.
    run = ++p;
  }
  out.append(run, p);
  out += '"';
}

template <typename Int>
void write_integer(std::string& out, Int v) {
  // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of room
  // and its error code is not looked at.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// A negative indent selects the compact form. `depth` is the level of j itself: its children are
// indented one level further and its closing bracket returns to `depth`. Each level of nesting
// costs one level of recursion.
void write(std::string& out, const Json& j, int indent, int depth) {
  auto newline = [&](int d) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * d), ' ');
  };
  switch (j.type()) {
    case Json::value_t::object: {
      // Without this case the indented form would put a line break between the two brackets of an
      // empty object.
      if (j.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        write_string(out, it.key());
        out += indent < 0 ? ":" : ": ";
        write(out, it.value(), indent, depth + 1);
      }
      newline(depth);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& v : j) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        write(out, v, indent, depth + 1);
      }
      newline(depth);
      out += ']';
      return;
    }
    case Json::value_t::number_float:
      write_number_float(out, j.get<double>());
      return;
    case Json::value_t::string:
      write_string(out, j.get_ref<const std::string&>());
      return;
    // The rest by hand too: dump() sets up a serializer (and reads the locale) for each value.
    case Json::value_t::number_integer:
      write_integer(out, j.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      write_integer(out, j.get<std::uint64_t>());
      return;
    case Json::value_t::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    // Binary and discarded values are what is left, and nlohmann spells those itself.
    default:
      out += j.dump();
      return;
  }
}

// nlohmann's messages end with "; last read: '<the token's text>'", which may be part of a
// secret; they are cut there, as is the exception's name.
std::string clean_parse_error(std::string msg) {
  if (auto p = msg.find("] "); p != std::string::npos && msg.rfind("[json.exception", 0) == 0) msg = msg.substr(p + 2);
  if (auto p = msg.find("; last read:"); p != std::string::npos) msg.erase(p);
  return msg;
}

// Builds the value while checking keys; nlohmann's own DOM parser would keep the last duplicate.
class StrictSax final : public nlohmann::json_sax<Json> {
 public:
  explicit StrictSax(const ReadOptions& opts) : opts_(opts) {}

  // Each event returns true to go on or false to stop the parse; scalars go straight to put, which
  // places them in the innermost open container.
  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  // The key comes before its value, so it waits in pending_key until put stores the value. The set
  // is filled before k is moved from. A repeated key that is let through makes put overwrite the
  // earlier value, which keeps its first position.
  bool key(string_t& k) override {
    auto& f = frames_.back();
    if (!f.keys.insert(k).second && refuses_duplicate(f.role, k))
      return fail("duplicate " + std::string(opts_.duplicate_word) + " `" + k + "`");
    f.pending_key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  // Returning false ends the parse without an exception; a reason already recorded stays.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) error_ = clean_parse_error(ex.what());
    return false;
  }

  const std::string& error() const { return error_; }
  Json take() { return std::move(root_); }

 private:
  // One container still being filled. `keys` and `pending_key` serve objects; `count` is the
  // number of finished children and so the index of the next array element. Each frame has its own
  // pending key, so a nested object cannot disturb its parent's.
  struct Frame {
    Json value;
    int role = 0;
    std::set<std::string> keys;
    std::string pending_key;
    std::size_t count = 0;
  };

  // A callback decides alone when it is set; the plain flag is then not consulted.
  bool refuses_duplicate(int role, std::string_view key) const {
    return opts_.refuse_duplicate ? opts_.refuse_duplicate(role, key) : opts_.refuse_duplicate_keys;
  }

  // Refuses a container before it is pushed: with max_depth 2, the third bracket of "[[[" fails.
  // The role also has to be asked for before the push, while frames_.back() is still the parent
  // whose key or count describes the new container.
  bool open(Json container) {
    if (frames_.size() + 1 > opts_.max_depth)
      return fail("nested more than " + std::to_string(opts_.max_depth) + " levels deep");
    const bool is_object = container.is_object();
    int role = 0;
    if (opts_.child_role) {
      if (frames_.empty())
        role = opts_.child_role(kTopRole, nullptr, 0, is_object);
      else if (const auto& p = frames_.back(); p.value.is_object())
        role = opts_.child_role(p.role, &p.pending_key, 0, is_object);
      else
        role = opts_.child_role(p.role, nullptr, p.count, is_object);
    }
    frames_.push_back({std::move(container), role, {}, {}, 0});
    return true;
  }
  // With nothing open, the value is the whole document.
  bool put(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return true;
    }
    auto& f = frames_.back();
    if (f.value.is_object())
      f.value[f.pending_key] = std::move(v);
    else
      f.value.push_back(std::move(v));
    ++f.count;
    return true;
  }
  // The frame is popped before put, so that put sees the parent. At the end of the array in
  // {"a":[1]}, [1] is stored under the outer frame's pending key "a".
  bool close() {
    Json v = std::move(frames_.back().value);
    frames_.pop_back();
    return put(std::move(v));
  }
  bool fail(std::string msg) {
    error_ = std::move(msg);
    return false;
  }

  // Held by reference, so the options have to outlive the reader.
  const ReadOptions& opts_;
  std::vector<Frame> frames_;
  Json root_;
  std::string error_;
};

}  // namespace

void append_json_string(std::string& out, const std::string& s) { write_string(out, s); }

std::string format_double(double v) {
  std::string out;
  write_number_float(out, v);
  return out;
}

std::string to_json(const Json& j) {
  std::string out;
  write(out, j, -1, 0);
  return out;
}

void append_json(std::string& out, const Json& j) { write(out, j, -1, 0); }

std::string to_json_pretty(const Json& j) {
  std::string out;
  write(out, j, 2, 0);
  return out;
}

// The scanner knows nothing of roles, so it is used only without callbacks. Its refusal is not a
// verdict: the full parser reads the text again from the start. Both ways get the same depth limit
// and duplicate-key flag.
Result<Json> parse_json(std::string_view text, const ReadOptions& opts) {
  // nlohmann skips a byte-order mark; a strict reader does not.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return err("parse error at line 1, column 1: byte-order mark");
  // Plain text takes the quick way; what it gives up on, the parser reads and names the fault of.
  if (!opts.child_role && !opts.refuse_duplicate)
    if (auto quick = detail::scan_json(text, opts.max_depth, opts.refuse_duplicate_keys)) return std::move(*quick);
  StrictSax sax(opts);
  // The final argument makes the parser refuse anything but whitespace after the value.
  const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
  if (!ok) return err(sax.error().empty() ? std::string("invalid JSON") : sax.error());
  return sax.take();
}

// nlohmann answers true here for both its signed and its unsigned integers.
bool is_whole_number(const Json& j) { return j.is_number_integer(); }

// Arrays keep their order, but objects inside them are sorted too: {"b":1,"a":{"d":2,"c":3}}
// becomes {"a":{"c":3,"d":2},"b":1}.
Json sorted_keys(const Json& j) {
  if (j.is_array()) {
    Json out = Json::array();
    for (const auto& v : j) out.push_back(sorted_keys(v));
    return out;
  }
  if (!j.is_object()) return j;
  // Pointers into j spare a copy of each value before the sort; j is not changed while they are in
  // use.
  std::vector<std::pair<std::string, const Json*>> items;
  for (auto it = j.begin(); it != j.end(); ++it) items.emplace_back(it.key(), &it.value());
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Json keeps insertion order, so adding the keys in sorted order is what makes the result
  // sorted.
  Json out = Json::object();
  for (const auto& [k, v] : items) out[k] = sorted_keys(*v);
  return out;
}

}  // namespace base
