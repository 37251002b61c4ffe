/*
 * Parses version text, orders two versions and writes one back as text. parse_semver() works from
 * the right: it cuts off the build part, then the pre-release part, and the three numbers remain.
 * compare_semver() counts on numeric identifiers having no leading zeros, which the parser
 * enforces.
 */
#include "base/semver.h"

#include <charconv>

namespace base {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool identifier_chars(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

// Accepts "0" but not "01"; a value that does not fit 64 bits fails through r.ec.
bool number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Empty pieces are kept, so "1..2" gives three pieces and an empty text gives one; the callers'
// checks reject the empty ones. The views point into s.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const auto p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  const auto bad = [&] { return err("invalid version \"" + std::string(text) + "\""); };
  SemVer v;
  std::string_view core = text;
  // The build part goes first because it may contain '-': in "1.0.0+a-b" the dash starts no
  // pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    for (auto id : split(core.substr(plus + 1), '.')) {
      if (!identifier_chars(id)) return bad();
      v.build.emplace_back(id);
    }
    core = core.substr(0, plus);
  }
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    for (auto id : split(core.substr(dash + 1), '.')) {
      // Only all-digit identifiers are barred from a leading zero: "01" fails, while "0" and "01a"
      // pass. Build identifiers have no such rule.
      if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return bad();
      v.pre.emplace_back(id);
    }
    core = core.substr(0, dash);
  }
  const auto parts = split(core, '.');
  if (parts.size() != 3 || !number(parts[0], v.major) || !number(parts[1], v.minor) || !number(parts[2], v.patch))
    return bad();
  return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  auto cmp = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A version with pre-release identifiers comes before the same version without.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Without leading zeros the longer number is the larger, so "9" comes before "10" and no
      // length of digits can overflow. At equal length, text order is numeric order.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers come first
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // All shared identifiers are equal, so the shorter list comes first: "alpha" before "alpha.1".
  return cmp(a.pre.size(), b.pre.size());
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre.size(); ++i) s += (i ? "." : "-") + pre[i];
  for (std::size_t i = 0; i < build.size(); ++i) s += (i ? "." : "+") + build[i];
  return s;
}

}  // namespace base
