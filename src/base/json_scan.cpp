/*
 * Reads JSON text in one pass and gives either the whole value or nothing, without a reason.
 * Scanner::run handles brackets, commas and nesting, and calls the smaller readers for keys and
 * scalars; they share the position p_ and move it past what they accept. The first false ends the
 * scan, and the partly built value is dropped. plain_run and utf8_sequence classify string bytes
 * for the scanner and for the JSON writer alike.
 */
#include "base/json_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace base::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The open containers: the first few in place, so that shallow text costs no allocation.
class Stack {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Needs a non-empty stack. The three size tests have to agree: with 16 entries held, push_back
  // sees 16 < 16 fail and uses deeper_, the size becomes 17, and back and pop_back then both turn
  // to deeper_.
  Json*& back() { return size_ <= kInPlace ? in_place_[size_ - 1] : deeper_.back(); }
  void push_back(Json* j) {
    if (size_ < kInPlace) in_place_[size_] = j;
    else deeper_.push_back(j);
    ++size_;
  }
  void pop_back() {
    if (size_ > kInPlace) deeper_.pop_back();
    --size_;
  }

 private:
  static constexpr std::size_t kInPlace = 16;
  Json* in_place_[kInPlace];
  std::vector<Json*> deeper_;
  std::size_t size_ = 0;
};

// Good for one run: p_ is the next unread character and is not reset. It points into the caller's
// text, which has to outlive the scanner.
class Scanner {
 public:
  Scanner(std::string_view text, std::size_t max_depth, bool refuse_duplicates)
      : p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth), refuse_duplicates_(refuse_duplicates) {}

  // Iterative, so that the depth of the text costs no stack: `open` holds the containers being
  // filled, innermost last. Only the innermost one changes, so pointers to the others hold.
  bool run(Json& root) {
    Stack open;
    // For [1,2] the array is written to the root and opened, next_slot adds a null element and
    // points here at it, and the next round overwrites it with 1; the comma then adds the second
    // element.
    Json* slot = &root;  // where the next value goes
    for (;;) {
      skip_space();
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        // Only containers count towards the depth, and the check comes before one is created.
        if (open.size() + 1 > max_depth_) return false;
        ++p_;
        *slot = c == '{' ? Json::object() : Json::array();
        open.push_back(slot);
        skip_space();
        // Empty containers are closed here, so that next_slot may insist on an element. That is
        // why "[1,]" fails: after the comma a value has to follow.
        if (p_ != end_ && *p_ == (c == '{' ? '}' : ']')) {
          ++p_;
          open.pop_back();
        } else {
          if (!next_slot(*open.back(), slot)) return false;
          continue;
        }
      } else if (!scalar(*slot)) {
        return false;
      }
      // After a value: closes, then a comma and the next slot, or the end of the text.
      for (;;) {
        skip_space();
        // The outermost value is complete, so only whitespace may have followed it.
        if (open.empty()) return p_ == end_;
        if (p_ == end_) return false;
        Json& top = *open.back();
        // The bracket has to fit the container's kind; "[1}" matches neither this nor the comma.
        if (*p_ == (top.is_object() ? '}' : ']')) {
          ++p_;
          open.pop_back();
          // The container just closed is itself a finished value of its parent, so the same check
          // runs again one level up.
          continue;
        }
        if (*p_ != ',') return false;
        ++p_;
        if (!next_slot(top, slot)) return false;
        break;
      }
    }
  }

 private:
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool take(char c) {
    skip_space();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // The next element of an array, or the next member of an object after its key.
  bool next_slot(Json& container, Json*& slot) {
    if (container.is_array()) {
      // The new element starts as null, and its address holds until the array grows again, by
      // which time the slot has been filled.
      auto& items = container.get_ref<Json::array_t&>();
      items.emplace_back();
      slot = &items.back();
      return true;
    }
    std::string key;
    if (!take('"') || !string_body(key) || !take(':')) return false;
    auto& members = container.get_ref<Json::object_t&>();
    // emplace leaves the object alone when the key is already there and returns the existing
    // member. If duplicates are allowed, that member is reset and takes the later value in its
    // first position.
    auto [it, inserted] = members.emplace(std::move(key), Json());
    if (!inserted) {
      if (refuse_duplicates_) return false;
      it->second = Json();
    }
    slot = &it->second;
    return true;
  }

  bool literal(std::string_view word) {
    // The length test comes first so that memcmp does not read past the end.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
    p_ += word.size();
    return true;
  }

  // The caller makes sure a character is left. `out` may be set before the word is checked, which
  // does no harm because a failed scan discards the value.
  bool scalar(Json& out) {
    switch (*p_) {
      case '"': {
        ++p_;
        std::string s;
        if (!string_body(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return literal("true");
      case 'f':
        out = false;
        return literal("false");
      case 'n':
        out = nullptr;
        return literal("null");
      default:
        return number(out);
    }
  }

  // Demands at least one digit, so "1." and "1e" fail.
  bool digits() {
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return true;
  }

  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    // A leading zero stands alone: in "01" the 1 is left unread, and run refuses it because it is
    // neither a comma, a closing bracket nor the end.
    if (p_ != end_ && *p_ == '0')
      ++p_;
    else if (!digits())
      return false;
    bool is_float = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
      is_float = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
      is_float = true;
    }
    // A minus selects the signed type and its absence the unsigned one, so 5 is stored as unsigned
    // and -5 as signed. A value that does not fit falls through to the float below.
    if (!is_float) {
      if (negative) {
        std::int64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      }
    }
    // Floats, and whole numbers out of the integers' range.
    double v = 0;
    // 18446744073709551616, one above the largest uint64, becomes a float here; 1e400 is out of a
    // double's range and makes the scanner give up.
    auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
    out = v;
    return true;
  }

  // The rest of a string after its opening quote, plain characters taken a run at a time.
  bool string_body(std::string& out) {
    const char* run = p_;
    for (;;) {
      p_ += plain_run(p_, end_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c == '\\') {
        // What came before the backslash is copied first, then the decoded character, and the next
        // stretch starts after the escape. Text without escapes is thus copied once, at the
        // closing quote.
        out.append(run, p_);
        ++p_;
        if (!escape(out)) return false;
        run = p_;
      } else if (c < 0x20) {
        return false;
      } else {
        const std::size_t n = utf8_sequence(p_, end_);
        if (n == 0) return false;
        p_ += n;
      }
    }
  }

  // Gives -1 for a bad or cut-off group and moves p_ only on success. "00e9" gives 14 * 16 + 9 =
  // 233.
  int hex4() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  // p_ stands just after the backslash.
  bool escape(std::string& out) {
    if (p_ == end_) return false;
    switch (*p_++) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    const int unit = hex4();
    // A low surrogate cannot come first, and a high one has to be followed at once by an escaped
    // low one.
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    std::uint32_t cp = static_cast<std::uint32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      const int low = hex4();
      // The lower bound also catches the -1 of a failed hex4.
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
    }
    utf8_append(out, static_cast<char32_t>(cp));
    return true;
  }

  const char* p_;
  const char* end_;
  std::size_t max_depth_;
  bool refuse_duplicates_;
};

}  // namespace

// Counts the bytes from p that can be copied into or out of a string as they are. The wide steps
// only skip ahead faster; the byte loop at the end settles the exact count and handles a short
// tail.
std::size_t plain_run(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  // Non-zero exactly when some byte of v is zero. A borrow can flag further bytes above a real
  // zero, so the result tells whether there is one, not where.
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::size_t n = static_cast<std::size_t>(end - p);
  std::size_t i = 0;
#if defined(__SSE2__)
  // 16 bytes at a time: a byte is plain unless it is a quote or a backslash, or below 0x20 taken
  // as signed, which is a control character or any byte from 0x80 up.
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmpgt_epi8(space, v));
    // Bit i of the mask stands for byte i, so the lowest set bit is the first byte to stop at.
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop))) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    // memcpy reads the word without needing p to be aligned.
    std::memcpy(&w, p + i, 8);
    const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    // XOR turns the byte looked for into zero. A hit only leaves the loop, and the byte loop then
    // finds its place.
    if ((w & kHigh) | below_space | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) break;
  }
  while (i < n && plain_in_string(static_cast<unsigned char>(p[i]))) ++i;
  return i;
}

// Gives the length, 2 to 4, of the well-formed multi-byte character at p, or 0. At least one byte
// has to be there, as the first is read unchecked; an ASCII byte also gives 0.
std::size_t utf8_sequence(const char* p, const char* end) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  // Checks that byte i exists before reading it, so a character cut off by the end gives 0.
  const auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return static_cast<std::size_t>(end - p) > i && at(i) >= lo && at(i) <= hi;
  };
  const unsigned char b = at(0);
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  // The narrowed second byte after E0 and F0 rules out overlong forms, after ED surrogates, and
  // after F4 values above U+10FFFF. ED has to be tested before the general range on the line after
  // it, which would let surrogates through.
  if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b >= 0xE1 && b <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// An empty result means only that the scanner gave up; a caller who needs the reason has to parse
// the text another way.
std::optional<Json> scan_json(std::string_view text, std::size_t max_depth, bool refuse_duplicates) {
  Json root;
  if (!Scanner(text, max_depth, refuse_duplicates).run(root)) return std::nullopt;
  return std::optional<Json>(std::move(root));
}

}  // namespace base::detail
