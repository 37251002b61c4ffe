/*
 * Answers reg query, add and delete command lines against a SimRegistry, giving the texts and an
 * exit code of 0 or 1 in a RunOutput. The entry point picks the operation, parses the key and the
 * switches, and refuses switches that the operation does not take; a handler for the operation
 * then checks the key and acts. No question waits for an answer: the reply is taken from the
 * request's stdin_data, and the question is put in front of the output.
 */
#include "platform/sim/reg_tool.h"

#include <charconv>
#include <cstdio>

#include "platform/sim/registry_model.h"
#include "platform/sim/sim_system.h"

namespace sim {
using platform::Hive;
using platform::RegType;
using platform::RegValue;
using platform::RunOutput;

namespace {

constexpr const char* kOk = "The operation completed successfully.\r\n";
constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.\r\n";
constexpr const char* kCanceled = "The operation was canceled by the user.\r\n";

RunOutput fail(std::string text) { return {1, "", std::move(text), false}; }

RunOutput syntax(const std::string& op) {
  return fail("ERROR: Invalid syntax.\r\nType \"REG " + op + " /?\" for usage.\r\n");
}

struct KeyName {
  Hive hive;
  std::string root;  // as Windows prints it
  std::string path;  // below the hive
  std::string full() const { return path.empty() ? root : root + "\\" + path; }
};

// Accepts the short and long names of two hives in any letter case and keeps the long one for
// printing. "hkcu\Software\App\" gives root HKEY_CURRENT_USER and path Software\App; a bare "HKCU"
// gives an empty path, the hive itself, which add and delete refuse. Other roots, or a path that
// split_key_path rejects, give nullopt.
std::optional<KeyName> parse_key(const std::string& s) {
  const auto slash = s.find('\\');
  const std::string head = ascii_lower(s.substr(0, slash));
  std::string rest = slash == std::string::npos ? "" : s.substr(slash + 1);
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  KeyName k;
  if (head == "hkcu" || head == "hkey_current_user") {
    k = {Hive::kCurrentUser, "HKEY_CURRENT_USER", rest};
  } else if (head == "hklm" || head == "hkey_local_machine") {
    k = {Hive::kLocalMachine, "HKEY_LOCAL_MACHINE", rest};
  } else {
    return std::nullopt;
  }
  if (!rest.empty() && !split_key_path(rest)) return std::nullopt;
  return k;
}

// Unset and empty differ here: an unset value means that no single value was named, while an empty
// one names the default value.
struct Options {
  std::optional<std::string> value;  // /v or /ve ("")
  bool all_values = false;           // /va
  std::optional<std::string> type, data, separator;
  bool force = false, recurse = false;
};

// Parses the switches after the key; false on anything unknown or repeated.
bool parse_options(const std::vector<std::string>& argv, std::size_t from, Options& o) {
  auto is = [](const std::string& a, const char* name) {
    return a.size() >= 2 && (a[0] == '/' || a[0] == '-') && ascii_lower(a.substr(1)) == name;
  };
  for (std::size_t i = from; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Uses up the next argument whatever it looks like, so "/d /f" stores "/f" as data. It fails
    // if the slot is already filled, which also catches /v after /ve.
    auto take = [&](std::optional<std::string>& slot) {
      if (slot || i + 1 >= argv.size()) return false;
      slot = argv[++i];
      return true;
    };
    if (is(a, "v")) {
      if (!take(o.value)) return false;
    } else if (is(a, "ve")) {
      if (o.value) return false;
      o.value = "";
    } else if (is(a, "va")) {
      o.all_values = true;
    } else if (is(a, "t")) {
      if (!take(o.type)) return false;
    } else if (is(a, "d")) {
      if (!take(o.data)) return false;
    } else if (is(a, "s")) {
      // "/s" is the separator for add and the recursion switch for query.
      if (i + 1 < argv.size() && !(argv[i + 1].size() >= 2 && (argv[i + 1][0] == '/' || argv[i + 1][0] == '-'))) {
        if (!take(o.separator)) return false;
      } else {
        // Reached when /s comes last or the next argument looks like a switch. A lone "-" or "/"
        // is too short for a switch and becomes the separator.
        o.recurse = true;
      }
    } else if (is(a, "f")) {
      o.force = true;
    } else {
      return false;
    }
  }
  return true;
}

// Looks at the first byte alone, so "yes" and "Y" both agree, and missing or empty input counts as
// no.
bool confirmed(const platform::RunRequest& req) {
  return req.stdin_data && !req.stdin_data->empty() && (req.stdin_data->front() == 'y' || req.stdin_data->front() == 'Y');
}

// Takes decimal, or hex after 0x, and the whole text must be used up: "0x1F" gives 31, while
// "12a", "-1" and a bare "0x" give nullopt. from_chars reports overflow past 64 bits through ec,
// and max can narrow the range further.
std::optional<std::uint64_t> parse_number(const std::string& s, std::uint64_t max) {
  std::uint64_t v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) b += 2, base = 16;
  auto [end, ec] = std::from_chars(b, e, v, base);
  if (s.empty() || ec != std::errc() || end != e || v > max) return std::nullopt;
  return v;
}

// Gives nullopt for an unknown type or data that does not fit it, which reg_add reports as a
// syntax error. A missing type means REG_SZ.
std::optional<RegValue> make_value(const Options& o) {
  const std::string type = o.type ? *o.type : "REG_SZ";
  auto t = reg_type_from_name(type);
  if (!t) return std::nullopt;
  const std::string data = o.data.value_or("");
  RegValue v;
  v.type = *t;
  switch (*t) {
    case RegType::kSz:
    case RegType::kExpandSz: v.data = data; break;
    case RegType::kDword: {
      auto n = parse_number(data.empty() ? "0" : data, 0xFFFFFFFFull);
      if (!n) return std::nullopt;
      v.data = static_cast<std::uint32_t>(*n);
      break;
    }
    case RegType::kQword: {
      auto n = parse_number(data.empty() ? "0" : data, ~0ull);
      if (!n) return std::nullopt;
      v.data = *n;
      break;
    }
    case RegType::kBinary: {
      auto bytes = reg_value_from_json(base::Json{{"type", "REG_BINARY"}, {"data", data}});
      if (!bytes) return std::nullopt;
      v = *bytes;
      break;
    }
    case RegType::kMultiSz: {
      const std::string sep = o.separator.value_or("\\0");
      // An empty separator would match at start each time without moving it on, so the loop would
      // not end.
      if (sep.empty()) return std::nullopt;
      std::vector<std::string> items;
      std::size_t start = 0;
      // For data a\0b, where \0 is two plain characters, the first pass finds the separator at 1,
      // stores "a" and moves start to 3; the second finds none, stores "b" and stops. A separator
      // at the end yields an empty last item.
      while (!data.empty()) {
        const auto pos = data.find(sep, start);
        items.push_back(data.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + sep.size();
      }
      v.data = std::move(items);
      break;
    }
  }
  return v;
}

// v.data must hold the alternative that v.type names, or std::get throws. A DWORD of 255 prints as
// 0xff, and the bytes 1 and 171 print as 01AB.
std::string format_data(const RegValue& v) {
  char buf[32];
  switch (v.type) {
    case RegType::kSz:
    case RegType::kExpandSz: return std::get<std::string>(v.data);
    case RegType::kDword:
      std::snprintf(buf, sizeof buf, "0x%x", std::get<std::uint32_t>(v.data));
      return buf;
    case RegType::kQword:
      std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(std::get<std::uint64_t>(v.data)));
      return buf;
    case RegType::kBinary: {
      std::string s;
      for (auto b : std::get<std::vector<std::uint8_t>>(v.data)) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
      }
      return s;
    }
    case RegType::kMultiSz: {
      std::string s;
      for (const auto& item : std::get<std::vector<std::string>>(v.data)) s += (s.empty() ? "" : "\\0") + item;
      return s;
    }
  }
  return {};
}

std::string value_line(const std::string& name, const RegValue& v) {
  return "    " + (name.empty() ? std::string("(Default)") : name) + "    " + reg_type_name(v.type) + "    " + format_data(v) + "\r\n";
}

// After the key's own values come its subkeys: with recurse each gets this same full listing,
// depth first, and without it just its path.
void list_key(SimRegistry& reg, const KeyName& k, bool recurse, std::string& out) {
  out += k.full() + "\r\n";
  for (const auto& [name, value] : reg.enum_values(k.hive, k.path)) out += value_line(name, value);
  out += "\r\n";
  for (const auto& sub : reg.enum_keys(k.hive, k.path)) {
    // At the hive root the path is empty, and joining would put a stray backslash in front of the
    // name.
    KeyName child{k.hive, k.root, k.path.empty() ? sub : k.path + "\\" + sub};
    if (recurse)
      list_key(reg, child, true, out);
    else
      out += child.full() + "\r\n";
  }
}

RunOutput reg_query(SimRegistry& reg, const KeyName& k, const Options& o) {
  if (!reg.key_exists(k.hive, k.path)) return fail(kNotFound);
  std::string out = "\r\n";
  if (o.value) {
    auto v = reg.get_value(k.hive, k.path, *o.value);
    if (!v) return fail(kNotFound);
    out += k.full() + "\r\n" + value_line(*o.value, *v) + "\r\n";
  } else {
    list_key(reg, k, o.recurse, out);
  }
  return {0, out, "", false};
}

// Makes the bare key when no value is named, and then a type or data is a syntax error. Data is
// converted before the overwrite question, so bad data fails without asking.
RunOutput reg_add(SimRegistry& reg, const KeyName& k, const Options& o, const platform::RunRequest& req) {
  if (k.path.empty()) return fail("ERROR: Invalid key name.\r\n");
  if (!o.value) {
    if (o.type || o.data) return syntax("ADD");
    if (!reg.create_key(k.hive, k.path)) return fail("ERROR: Access is denied.\r\n");
    return {0, kOk, "", false};
  }
  auto v = make_value(o);
  if (!v) return syntax("ADD");
  std::string prompt;
  if (!o.force && reg.get_value(k.hive, k.path, *o.value)) {
    prompt = "Value " + (o.value->empty() ? std::string("(Default)") : *o.value) + " exists, overwrite(Yes/No)? ";
    if (!confirmed(req)) return {1, prompt + kCanceled, "", false};
  }
  if (!reg.set_value(k.hive, k.path, *o.value, *v)) return fail("ERROR: Access is denied.\r\n");
  return {0, prompt + kOk, "", false};
}

// The switches set the scope: /v or /ve means one value, /va the key's values but not the key, and
// neither means the key with its whole tree. Existence is checked before the question.
RunOutput reg_delete(SimRegistry& reg, const KeyName& k, const Options& o, const platform::RunRequest& req) {
  if (k.path.empty()) return fail("ERROR: Invalid key name.\r\n");
  if (!reg.key_exists(k.hive, k.path)) return fail(kNotFound);
  if (o.value && !reg.get_value(k.hive, k.path, *o.value)) return fail(kNotFound);
  std::string prompt;
  if (!o.force) {
    prompt = o.value    ? "Delete the registry value " + (o.value->empty() ? std::string("(Default)") : *o.value) + " (Yes/No)? "
             : o.all_values ? "Delete all values under the registry key " + k.full() + " (Yes/No)? "
                            : "Permanently delete the registry key " + k.full() + " (Yes/No)? ";
    if (!confirmed(req)) return {1, prompt + kCanceled, "", false};
  }
  base::Status s;
  if (o.value) {
    s = reg.delete_value(k.hive, k.path, *o.value);
  } else if (o.all_values) {
    for (const auto& [name, value] : reg.enum_values(k.hive, k.path)) {
      (void)value;
      // Stops at the first failure; values deleted before it stay deleted.
      if (s = reg.delete_value(k.hive, k.path, name); !s) break;
    }
  } else {
    s = reg.delete_tree(k.hive, k.path);
  }
  if (!s) return fail("ERROR: Access is denied.\r\n");
  return {0, prompt + kOk, "", false};
}

}  // namespace

// The order of the checks decides which error is shown: operation first, then key, then switches.
// Naming one value and asking for all of them contradict each other, so that pair is refused for
// each operation.
RunOutput run_reg(SimRegistry& reg, const platform::RunRequest& req) {
  const auto& argv = req.argv;
  if (argv.size() < 2) return syntax("");
  const std::string op = ascii_lower(argv[1]);
  const std::string upper = op == "add" ? "ADD" : op == "delete" ? "DELETE" : op == "query" ? "QUERY" : "";
  if (upper.empty()) return fail("ERROR: Invalid syntax.\r\nType \"REG /?\" for usage.\r\n");
  if (argv.size() < 3) return syntax(upper);
  auto key = parse_key(argv[2]);
  if (!key) return fail("ERROR: Invalid key name.\r\nType \"REG " + upper + " /?\" for usage.\r\n");
  Options o;
  if (!parse_options(argv, 3, o)) return syntax(upper);
  if (o.value && o.all_values) return syntax(upper);
  if (op == "query") {
    if (o.all_values || o.type || o.data || o.force || o.separator) return syntax(upper);
    return reg_query(reg, *key, o);
  }
  if (op == "add") {
    if (o.all_values || o.recurse) return syntax(upper);
    return reg_add(reg, *key, o, req);
  }
  if (o.type || o.data || o.separator || o.recurse) return syntax(upper);
  return reg_delete(reg, *key, o, req);
}

}  // namespace sim
