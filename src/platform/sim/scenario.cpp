/*
 * Turns the JSON description of a simulated desktop into a checked Scenario. load_scenario drives
 * the work: it reads the sections one after another, hands the larger ones to loaders of their own
 * and stops at the first error. Processes come before windows, because load_window_spec looks a
 * window's owner up in the process list and may append to that list. Registry entries are checked
 * with the registry model's own parsing functions, so both accept the same types and key paths.
 * default_scenario_json supplies a built-in description in the same form.
 */
#include "platform/sim/scenario.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "base/path_text.h"
#include "base/unicode.h"
#include "platform/sim/json_util.h"
#include "platform/sim/registry_model.h"

namespace sim {
using base::Json;
using platform::Pid;
using platform::Rect;

// Gives the spelling used in the JSON. The return after the switch covers an enum value outside
// the listed ones.
const char* layout_name(Layout l) {
  switch (l) {
    case Layout::kOlder: return "older";
    case Layout::kNewer: return "newer";
    case Layout::kNoProgman: return "no_progman";
  }
  return "newer";
}

// Searches by comparing with layout_name, so a new layout must be added to that switch, to this
// list and to the error text. Upper and lower case must match.
base::Result<Layout> layout_from_name(std::string_view s) {
  for (auto l : {Layout::kOlder, Layout::kNewer, Layout::kNoProgman})
    if (s == layout_name(l)) return l;
  return base::err("unknown layout `" + std::string(s) + "` (older, newer or no_progman)");
}

const char* rule_name(ForegroundRule r) {
  switch (r) {
    case ForegroundRule::kWindows: return "windows";
    case ForegroundRule::kAllow: return "allow";
    case ForegroundRule::kRefuse: return "refuse";
  }
  return "windows";
}

base::Result<ForegroundRule> rule_from_name(std::string_view s) {
  for (auto r : {ForegroundRule::kWindows, ForegroundRule::kAllow, ForegroundRule::kRefuse})
    if (s == rule_name(r)) return r;
  return base::err("unknown foreground rule `" + std::string(s) + "` (windows, allow or refuse)");
}

// Accepts one path component: no separators, none of the characters Windows forbids in file names,
// and neither of the two directory names. The limit of 200 counts bytes. Reading the chars as
// unsigned keeps the bytes of accented UTF-8 letters, 0x80 and up, from counting as control
// characters.
bool safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return false;
  return true;
}

namespace {

// Also checks that obj is an object, so callers can use find and contains on it afterwards. A
// misspelt member becomes an error here instead of leaving its default in force unnoticed.
base::Status only_keys(const Json& obj, std::initializer_list<const char*> allowed) {
  if (!obj.is_object()) return base::err("must be an object");
  for (const auto& [key, value] : obj.items()) {
    (void)value;
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      return base::err("unknown key `" + key + "`");
  }
  return {};
}

// Puts the place in front of an error and passes a success through. Prefixes add up outwards: a
// bad scale in the second monitor is reported under "scenario: monitors: [1]: ".
template <class T>
base::Result<T> in(const std::string& where, base::Result<T> r) {
  if (r) return r;
  return base::err(where + ": " + r.error());
}

// A missing member gives the fallback, but null is an error. Conversion to long long turns a
// number above the signed range negative, as with 18446744073709551615, which becomes -1, so the
// lower bound refuses it too.
base::Result<std::uint32_t> u32_field(const Json& obj, const char* key, std::uint32_t fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 0xFFFFFFFFLL)
    return base::err(std::string("`") + key + "` must be an integer from 0 to 4294967295");
  return static_cast<std::uint32_t>(it->get<long long>());
}

// Zero is kept out because shell_pid returns it to say that there is no shell process.
base::Result<Pid> pid_field(const Json& obj, const char* key) {
  QB_TRY(v, get_int(obj, key));
  if (*v <= 0 || *v > 0x7FFFFFFF) return base::err(std::string("`") + key + "` must be a positive process id");
  return static_cast<Pid>(*v);
}

bool same_exe(const std::string& a, const std::string& b) { return ascii_lower(a) == ascii_lower(b); }

// A path on the sim's drive: relative to its root, never above it.
base::Status drive_path(const std::string& p) {
  const std::filesystem::path rel = base::to_path(p);
  if (p.empty() || rel.is_absolute()) return base::err("`path` must be relative to the sim root");
  // Compares whole components, so "a/../b" is refused although it would end inside the root, while
  // a name such as "a..b" passes.
  for (const auto& part : rel)
    if (part == "..") return base::err("`path` must stay inside the sim root");
  return {};
}

base::Result<ShortcutSpec> load_shortcut(const Json& j) {
  QB_TRY_OK(only_keys(j, {"folder", "name", "target", "arguments", "icon", "iconIndex"}));
  ShortcutSpec s;
  QB_TRY(folder, get_string(j, "folder"));
  if (*folder != "startMenu" && *folder != "desktop" && *folder != "publicDesktop")
    return base::err("`folder` must be startMenu, desktop or publicDesktop");
  // Two flags carry the three folders: startMenu sets neither, desktop sets the first,
  // publicDesktop sets both. A public start menu has no spelling.
  s.desktop = *folder != "startMenu";
  s.is_public = *folder == "publicDesktop";
  QB_TRY(name, get_string(j, "name"));
  if (!safe_file_name(*name)) return base::err("`name` must be a plain file name");
  s.name = *name;
  QB_TRY(target, get_string(j, "target"));
  s.target = *target;
  QB_TRY(arguments, get_opt_string(j, "arguments"));
  s.arguments = arguments->value_or("");
  QB_TRY(icon, get_opt_string(j, "icon"));
  s.icon = icon->value_or("");
  if (j.contains("iconIndex")) {
    QB_TRY(index, get_int(j, "iconIndex"));
    s.icon_index = static_cast<int>(*index);
  }
  return s;
}

base::Result<ProcessSpec> load_process(const Json& j) {
  QB_TRY_OK(only_keys(j, {"pid", "exe", "parent", "path", "appId", "cpu", "memory"}));
  ProcessSpec p;
  QB_TRY(pid, pid_field(j, "pid"));
  p.pid = *pid;
  QB_TRY(exe, get_string(j, "exe"));
  if (!safe_file_name(*exe)) return base::err("`exe` must be a plain file name");
  p.exe = *exe;
  QB_TRY(parent, u32_field(j, "parent", 0));
  p.parent = *parent;
  QB_TRY(path, get_opt_string(j, "path"));
  if (*path) {
    // An empty path is stored without the check, since drive_path refuses empty text.
    if (!(*path)->empty()) QB_TRY_OK(drive_path(**path));
    p.path = **path;
  }
  QB_TRY(app_id, get_opt_string(j, "appId"));
  p.app_id = *app_id;
  if (j.contains("cpu")) {
    if (!j["cpu"].is_number() || j["cpu"].get<double>() < 0) return base::err("`cpu` must be a number from 0 up");
    p.cpu = j["cpu"].get<double>();
  }
  if (j.contains("memory")) {
    // The JSON library keeps signed and unsigned integers apart: the first test takes the full
    // unsigned 64-bit range, the second a signed number that is not negative. Fractions are
    // refused.
    if (!j["memory"].is_number_unsigned() && !(j["memory"].is_number_integer() && j["memory"].get<long long>() >= 0))
      return base::err("`memory` must be a whole number of bytes");
    p.memory = j["memory"].get<std::uint64_t>();
  }
  return p;
}

}  // namespace

// The process list is read and extended: a window whose owner is not listed adds it, so later
// windows find it there. The append comes after the last check, so a window that fails leaves the
// list as it was. Class and rect are required, and so is at least one of pid and exe.
base::Result<WindowSpec> load_window_spec(const Json& j, std::vector<ProcessSpec>& processes) {
  if (auto s = only_keys(j, {"class", "title", "exe", "pid", "appId", "rect", "style", "exStyle", "visible",
                             "maximized", "minimized", "cloaked", "topmost", "alpha", "clickThrough", "foreground",
                             "fullscreen"});
      !s)
    return base::err(s.error());
  WindowSpec w;
  QB_TRY(cls, get_string(j, "class"));
  if (cls->empty() || cls->size() > 255) return base::err("`class` must not be empty");
  w.class_name = *cls;
  QB_TRY(title, get_opt_string(j, "title"));
  w.title = title->value_or("");
  QB_TRY(app_id, get_opt_string(j, "appId"));
  w.app_id = *app_id;
  if (!j.contains("rect")) return base::err("missing `rect`");
  QB_TRY(rect, in("rect", rect_from_json(j["rect"])));
  w.rect = *rect;

  auto style = u32_field(j, "style", platform::ws::kOverlappedWindow | platform::ws::kClipSiblings);
  auto ex_style = u32_field(j, "exStyle", 0);
  if (!style) return base::err(style.error());
  if (!ex_style) return base::err(ex_style.error());
  // The named members own these bits. They are cleared from the raw style and set again below from
  // visible, minimized and maximized, so a style with the visible bit and "visible": false gives a
  // hidden window. The topmost bit is treated the same way.
  w.style = *style & ~(platform::ws::kVisible | platform::ws::kMinimize | platform::ws::kMaximize);
  w.ex_style = *ex_style & ~platform::ws_ex::kTopmost;

  // flags[i] belongs to names[i], so the two orders must stay in step with the indexes used below.
  // The default i == 0 makes a window visible unless told otherwise; the other five start false.
  bool flags[6];
  const char* names[6] = {"visible", "maximized", "minimized", "cloaked", "topmost", "clickThrough"};
  for (int i = 0; i < 6; ++i) {
    QB_TRY(b, get_bool_or(j, names[i], i == 0));
    flags[i] = *b;
  }
  QB_TRY(fg, get_bool_or(j, "foreground", false));
  QB_TRY(fullscreen, get_bool_or(j, "fullscreen", false));
  w.fullscreen = *fullscreen;
  w.visible = flags[0];
  w.maximized = flags[1];
  w.minimized = flags[2];
  w.cloaked = flags[3];
  w.foreground = *fg;
  if (w.visible) w.style |= platform::ws::kVisible;
  // When both are given the style gets the minimize bit alone, yet w.maximized stays true as well.
  if (w.minimized) w.style |= platform::ws::kMinimize;
  else if (w.maximized) w.style |= platform::ws::kMaximize;
  if (flags[4]) w.ex_style |= platform::ws_ex::kTopmost;
  if (flags[5]) w.ex_style |= platform::ws_ex::kLayered | platform::ws_ex::kTransparent;
  // Must follow the clickThrough step, which can set the layered bit. A given alpha makes the
  // window layered; a window layered through exStyle or clickThrough without an alpha gets 255,
  // fully opaque; others keep WindowSpec's default. Null counts as given and is refused.
  if (auto it = j.find("alpha"); it != j.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 255)
      return base::err("`alpha` must be an integer from 0 to 255");
    w.alpha = static_cast<std::uint8_t>(it->get<long long>());
    w.ex_style |= platform::ws_ex::kLayered;
  } else if (w.ex_style & platform::ws_ex::kLayered) {
    w.alpha = 255;
  }

  QB_TRY(exe, get_opt_string(j, "exe"));
  if (*exe && !safe_file_name(**exe)) return base::err("`exe` must be a plain file name");
  // The pid decides the owner and exe is then a cross-check. With pid 5312 listed as
  // "notepad.exe", "Notepad.exe" matches and w.exe takes the listed spelling, while "mspaint.exe"
  // is an error. A pid that is not listed needs exe, since the new process entry must have a name.
  if (j.contains("pid")) {
    QB_TRY(pid, pid_field(j, "pid"));
    w.pid = *pid;
    auto p = std::find_if(processes.begin(), processes.end(), [&](const ProcessSpec& ps) { return ps.pid == w.pid; });
    if (p != processes.end()) {
      if (*exe && !same_exe(**exe, p->exe))
        return base::err("pid " + std::to_string(w.pid) + " is " + p->exe + ", not " + **exe);
      w.exe = p->exe;
    } else {
      if (!*exe) return base::err("pid " + std::to_string(w.pid) + " is not a listed process; give `exe` too");
      w.exe = **exe;
      processes.push_back({w.pid, 0, w.exe, {}});
    }
  } else {
    if (!*exe) return base::err("a window needs `pid` or `exe`");
    w.exe = **exe;
    // Without a pid the window joins the first listed process of that name, so two windows that
    // give the same exe share one process.
    auto p = std::find_if(processes.begin(), processes.end(), [&](const ProcessSpec& ps) { return same_exe(ps.exe, w.exe); });
    if (p != processes.end()) {
      w.pid = p->pid;
    } else {
      // The new pid is at least 9000 and at least 4 above the highest listed one, so no listed
      // process has it. With 7512 as the highest it is 9000, and the next new process gets 9004.
      Pid next = 9000;
      for (const auto& ps : processes) next = std::max(next, ps.pid + 4);
      w.pid = next;
      processes.push_back({w.pid, 0, w.exe, {}});
    }
  }
  return w;
}

// Reads the monitors first and then tests them against one another, because the choice of primary
// and the overlaps depend on the whole list.
base::Result<std::vector<MonitorSpec>> load_monitors(const Json& j) {
  if (!j.is_array() || j.empty() || j.size() > 16) return base::err("must be a list of 1 to 16 monitors");
  std::vector<MonitorSpec> out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string where = "[" + std::to_string(i) + "]";
    const auto& m = j[i];
    if (auto s = only_keys(m, {"x", "y", "width", "height", "scale", "primary", "name"}); !s)
      return base::err(where + ": " + s.error());
    MonitorSpec spec;
    QB_TRY(rect, in(where, rect_from_json(m)));
    if (rect->empty()) return base::err(where + ": a monitor needs a width and a height");
    spec.rect = *rect;
    if (auto it = m.find("scale"); it != m.end()) {
      if (!it->is_number() || it->get<double>() < 0.5 || it->get<double>() > 5.0)
        return base::err(where + ": `scale` must be a number from 0.5 to 5");
      spec.scale = it->get<double>();
    }
    auto primary = get_bool_or(m, "primary", false);
    if (!primary) return base::err(where + ": " + primary.error());
    spec.primary = *primary;
    auto name = get_opt_string(m, "name");
    if (!name) return base::err(where + ": " + name.error());
    // Unnamed monitors get Windows device names counted from 1, so the one at index 0 is
    // \\.\DISPLAY1.
    spec.name = name->value_or("\\\\.\\DISPLAY" + std::to_string(i + 1));
    out.push_back(std::move(spec));
  }
  const auto primaries = std::count_if(out.begin(), out.end(), [](const MonitorSpec& m) { return m.primary; });
  if (primaries > 1) return base::err("more than one primary monitor");
  // Runs before the position test below, so a first monitor made primary here must start at 0,0
  // too. The others may have negative coordinates.
  if (primaries == 0) out.front().primary = true;
  for (std::size_t a = 0; a < out.size(); ++a) {
    if (out[a].primary && (out[a].rect.left != 0 || out[a].rect.top != 0))
      return base::err("[" + std::to_string(a) + "]: the primary monitor must start at 0,0");
    // b starts after a, so each pair is compared once. Monitors that share an edge, such as 0 to
    // 1920 and 1920 to 3840, do not overlap. The name test also catches a given name that equals
    // another's default, such as a first monitor named \\.\DISPLAY2 beside an unnamed second.
    for (std::size_t b = a + 1; b < out.size(); ++b) {
      if (!platform::intersect(out[a].rect, out[b].rect).empty())
        return base::err("monitors " + std::to_string(a) + " and " + std::to_string(b) + " overlap");
      if (out[a].name == out[b].name) return base::err("two monitors are named " + out[a].name);
    }
  }
  return out;
}

// base holds the state to start from and is taken by value: absent members keep what it has, and
// an error leaves the caller's copy as it was. For percent and secondsLeft null differs from
// absent: it clears the value.
base::Result<PowerSpec> load_power(const Json& j, PowerSpec base) {
  QB_TRY_OK(only_keys(j, {"battery", "charger", "percent", "saver", "secondsLeft"}));
  auto battery = get_bool_or(j, "battery", base.battery);
  auto charger = get_bool_or(j, "charger", base.charger);
  auto saver = get_bool_or(j, "saver", base.saver);
  if (!battery) return base::err(battery.error());
  if (!charger) return base::err(charger.error());
  if (!saver) return base::err(saver.error());
  base.battery = *battery;
  base.charger = *charger;
  base.saver = *saver;
  if (auto it = j.find("percent"); it != j.end()) {
    if (it->is_null()) {
      base.percent.reset();
    } else {
      if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 100)
        return base::err("`percent` must be an integer from 0 to 100, or null");
      base.percent = static_cast<int>(it->get<long long>());
    }
  }
  if (auto it = j.find("secondsLeft"); it != j.end()) {
    if (it->is_null()) {
      base.seconds_left.reset();
    } else {
      if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() >= 0xFFFFFFFFLL)
        return base::err("`secondsLeft` must be an integer from 0 to 4294967294, or null");
      base.seconds_left = static_cast<std::uint32_t>(it->get<long long>());
    }
  }
  return base;
}

// Letters and digits of any script (a user may be José or Zoë), blanks, dots, dashes and underscores.
static bool user_name_chars(std::string_view name) {
  // Tested first so that the decoding below meets whole sequences. "Zoë" is 4 bytes and takes
  // three rounds, of 1, 1 and 2 bytes. An empty name passes here; load_scenario tests for that
  // itself.
  if (!base::is_valid_utf8(name)) return false;
  while (!name.empty()) {
    const auto [cp, length] = base::utf8_decode(name);
    if (!base::is_unicode_alnum(cp) && cp != ' ' && cp != '.' && cp != '_' && cp != '-') return false;
    name.remove_prefix(length);
  }
  return true;
}

static base::Result<std::vector<UserFileSpec>> load_user_files(const Json& j) {
  std::vector<UserFileSpec> out;
  if (!j.contains("userFiles")) return out;
  if (!j["userFiles"].is_array()) return base::err("scenario: `userFiles` must be a list");
  for (std::size_t i = 0; i < j["userFiles"].size(); ++i) {
    const std::string where = "scenario: userFiles[" + std::to_string(i) + "]";
    const auto& e = j["userFiles"][i];
    if (auto s = only_keys(e, {"path", "content"}); !s) return base::err(where + ": " + s.error());
    UserFileSpec f;
    QB_TRY(path, get_string(e, "path"));
    std::size_t start = 0;
    // Cuts the path at the slashes and tests each piece as a file name. That refuses "..", and
    // also a leading, trailing or doubled slash, since those leave an empty piece.
    // "Documents/Proyectos/Viaje a Lisboa.txt" gives three pieces, and the loop ends at the one
    // with no slash after it.
    for (;;) {
      const auto cut = path->find('/', start);
      if (!safe_file_name(std::string_view(*path).substr(start, cut == std::string::npos ? std::string::npos : cut - start)))
        return base::err(where + ": `path` must be plain names joined by /");
      if (cut == std::string::npos) break;
      start = cut + 1;
    }
    f.path = *path;
    auto content = get_opt_string(e, "content");
    if (!content) return base::err(where + ": " + content.error());
    f.content = content->value_or("");
    out.push_back(std::move(f));
  }
  return out;
}

// Every member is optional at this level: an empty object loads as a desktop with one monitor, an
// explorer.exe process and no windows. The Scenario is returned only once all sections have
// passed, so a caller gets either a complete one or an error.
base::Result<Scenario> load_scenario(const Json& j) {
  if (auto s = only_keys(j, {"user", "language", "layout", "foregroundRule", "taskbarAutohide", "wallpaper",
                             "power", "monitors", "processes", "windows", "registry", "desktopFiles",
                             "installed", "shortcuts", "userFiles"});
      !s)
    return base::err("scenario: " + s.error());
  Scenario sc;
  // This block and the next three share a pattern: a wrong type is an error, an absent member
  // keeps Scenario's default, and a present one is checked before it is stored.
  if (auto user = get_opt_string(j, "user"); !user) {
    return base::err("scenario: " + user.error());
  } else if (*user) {
    const auto& u = **user;
    // The three fixed names could not serve as a user's own folder: two mean the directory itself
    // and its parent, and Public is the profile folder Windows shares between users.
    const bool ok = !u.empty() && u.size() <= 64 && u != "." && u != ".." && u != "Public" && user_name_chars(u);
    if (!ok) return base::err("scenario: `user` must be 1 to 64 letters, digits, blanks, dots, dashes or underscores");
    sc.user = u;
  }
  if (auto lang = get_opt_string(j, "language"); !lang) {
    return base::err("scenario: " + lang.error());
  } else if (*lang) {
    const auto& l = **lang;
    if (l.size() < 2 || l.size() > 20 ||
        !std::all_of(l.begin(), l.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
      return base::err("scenario: `language` must be a locale name such as es-ES");
    sc.language = l;
  }
  if (auto layout = get_opt_string(j, "layout"); !layout) {
    return base::err("scenario: " + layout.error());
  } else if (*layout) {
    auto l = layout_from_name(**layout);
    if (!l) return base::err("scenario: " + l.error());
    sc.layout = *l;
  }
  if (auto rule = get_opt_string(j, "foregroundRule"); !rule) {
    return base::err("scenario: " + rule.error());
  } else if (*rule) {
    auto r = rule_from_name(**rule);
    if (!r) return base::err("scenario: " + r.error());
    sc.foreground_rule = *r;
  }
  auto autohide = get_bool_or(j, "taskbarAutohide", false);
  if (!autohide) return base::err("scenario: " + autohide.error());
  sc.taskbar_autohide = *autohide;
  auto wallpaper = get_opt_string(j, "wallpaper");
  if (!wallpaper) return base::err("scenario: " + wallpaper.error());
  sc.wallpaper = wallpaper->value_or("");
  if (j.contains("power")) {
    QB_TRY(power, in("scenario: power", load_power(j["power"])));
    sc.power = *power;
  }

  if (j.contains("monitors")) {
    QB_TRY(m, in("scenario: monitors", load_monitors(j["monitors"])));
    sc.monitors = std::move(*m);
  } else {
    // This monitor does not pass through load_monitors, so it has to keep the rules by itself:
    // primary, at 0,0, with a size. It is used when the list is absent; an empty list is an error.
    sc.monitors = {{"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, 1.0, true}};
  }

  if (j.contains("processes")) {
    if (!j["processes"].is_array()) return base::err("scenario: `processes` must be a list");
    for (std::size_t i = 0; i < j["processes"].size(); ++i) {
      QB_TRY(p, in("scenario: processes[" + std::to_string(i) + "]", load_process(j["processes"][i])));
      // A window finds its owner by pid, and with two entries of one pid the second could not be
      // reached.
      for (const auto& other : sc.processes)
        if (other.pid == p->pid)
          return base::err("scenario: processes[" + std::to_string(i) + "]: pid " + std::to_string(p->pid) + " is listed twice");
      sc.processes.push_back(std::move(*p));
    }
  }
  // Adds the shell process when none is listed. Its pid is 4120 or the next free one in steps of
  // 4: with 4120 and 4124 taken it is 4128. This comes before the windows so that a window giving
  // explorer.exe joins this process, and so that load_window_spec counts its pid when it picks new
  // ones.
  if (std::none_of(sc.processes.begin(), sc.processes.end(), [](const ProcessSpec& p) { return same_exe(p.exe, "explorer.exe"); })) {
    Pid pid = 4120;
    while (std::any_of(sc.processes.begin(), sc.processes.end(), [&](const ProcessSpec& p) { return p.pid == pid; })) pid += 4;
    sc.processes.insert(sc.processes.begin(), {pid, 0, "explorer.exe", "Windows/explorer.exe"});
  }

  if (j.contains("windows")) {
    if (!j["windows"].is_array()) return base::err("scenario: `windows` must be a list");
    int foregrounds = 0;
    for (std::size_t i = 0; i < j["windows"].size(); ++i) {
      QB_TRY(w, in("scenario: windows[" + std::to_string(i) + "]", load_window_spec(j["windows"][i], sc.processes)));
      // Adds 1 for a window marked foreground. The total is tested after the loop; having none
      // marked is accepted.
      foregrounds += w->foreground;
      sc.windows.push_back(std::move(*w));
    }
    if (foregrounds > 1) return base::err("scenario: more than one window is marked `foreground`");
  }

  if (j.contains("registry")) {
    if (!j["registry"].is_array()) return base::err("scenario: `registry` must be a list");
    for (std::size_t i = 0; i < j["registry"].size(); ++i) {
      const std::string where = "scenario: registry[" + std::to_string(i) + "]";
      const auto& e = j["registry"][i];
      if (auto s = only_keys(e, {"hive", "key", "name", "type", "data"}); !s) return base::err(where + ": " + s.error());
      RegistryDefault d;
      auto hive = get_string(e, "hive");
      if (!hive) return base::err(where + ": " + hive.error());
      if (*hive == "HKCU" || *hive == "HKEY_CURRENT_USER")
        d.hive = platform::Hive::kCurrentUser;
      else if (*hive == "HKLM" || *hive == "HKEY_LOCAL_MACHINE")
        d.hive = platform::Hive::kLocalMachine;
      else if (*hive == "HKCR" || *hive == "HKEY_CLASSES_ROOT")
        d.hive = platform::Hive::kClassesRoot;
      else
        return base::err(where + ": `hive` must be HKCU, HKLM or HKCR");
      auto key = get_string(e, "key");
      if (!key) return base::err(where + ": " + key.error());
      // An empty key splits without error but names the hive itself, so it is refused separately.
      if (auto parts = split_key_path(*key); !parts || parts->empty()) return base::err(where + ": invalid `key`");
      d.key = *key;
      auto name = get_opt_string(e, "name");
      if (!name) return base::err(where + ": " + name.error());
      d.name = name->value_or("");
      // Repacks the two members for reg_value_from_json, which wants an object. An absent type or
      // data becomes null and is refused there, since null is neither a type name nor data of any
      // type it reads.
      auto value = reg_value_from_json(Json{{"type", e.value("type", Json())}, {"data", e.value("data", Json())}});
      if (!value) return base::err(where + ": " + value.error());
      d.value = std::move(*value);
      sc.registry.push_back(std::move(d));
    }
  }

  if (j.contains("desktopFiles")) {
    if (!j["desktopFiles"].is_array()) return base::err("scenario: `desktopFiles` must be a list");
    for (std::size_t i = 0; i < j["desktopFiles"].size(); ++i) {
      const std::string where = "scenario: desktopFiles[" + std::to_string(i) + "]";
      const auto& e = j["desktopFiles"][i];
      if (auto s = only_keys(e, {"name", "public", "content"}); !s) return base::err(where + ": " + s.error());
      DesktopFileSpec f;
      auto name = get_string(e, "name");
      if (!name) return base::err(where + ": " + name.error());
      // The name is a single component here, unlike the path of a user file, so a desktop file
      // cannot sit in a sub-folder.
      if (!safe_file_name(*name)) return base::err(where + ": `name` must be a plain file name");
      f.name = *name;
      auto pub = get_bool_or(e, "public", false);
      if (!pub) return base::err(where + ": " + pub.error());
      f.is_public = *pub;
      auto content = get_opt_string(e, "content");
      if (!content) return base::err(where + ": " + content.error());
      f.content = content->value_or("");
      sc.desktop_files.push_back(std::move(f));
    }
  }
  if (j.contains("installed")) {
    if (!j["installed"].is_array()) return base::err("scenario: `installed` must be a list");
    for (std::size_t i = 0; i < j["installed"].size(); ++i) {
      const std::string where = "scenario: installed[" + std::to_string(i) + "]: ";
      const auto& e = j["installed"][i];
      if (!e.is_string()) return base::err(where + "must be a path");
      // Applies the rule for a process's path, relative to the sim root, except that an empty one
      // is refused here.
      if (auto s = drive_path(e.get<std::string>()); !s) return base::err(where + s.error());
      sc.installed.push_back(e.get<std::string>());
    }
  }
  if (j.contains("shortcuts")) {
    if (!j["shortcuts"].is_array()) return base::err("scenario: `shortcuts` must be a list");
    for (std::size_t i = 0; i < j["shortcuts"].size(); ++i) {
      QB_TRY(s, in("scenario: shortcuts[" + std::to_string(i) + "]", load_shortcut(j["shortcuts"][i])));
      sc.shortcuts.push_back(std::move(*s));
    }
  }
  QB_TRY(user_files, load_user_files(j));
  sc.user_files = std::move(*user_files);
  return sc;
}

// Returns the first explorer.exe in the list. A Scenario from load_scenario has at least one; 0 is
// left for a Scenario built another way, and pid_field keeps it from being a listed pid.
Pid shell_pid(const Scenario& s) {
  for (const auto& p : s.processes)
    if (same_exe(p.exe, "explorer.exe")) return p.pid;
  return 0;
}

// Returns JSON and not a Scenario, so a caller can change members before passing it to
// load_scenario. The text is parsed anew on each call, so such changes do not reach later calls.
Json default_scenario_json() {
  // In this raw string a backslash reaches the JSON parser as written, so a doubled one is a
  // single one in the value. The text must not contain a closing parenthesis followed directly by
  // a double quote, which would end the string early, and it has to stay UTF-8 for its accented
  // letters. Windows refer to processes by pid, so the two lists must be changed together. The
  // second monitor starts at 1920, where the first ends, and the window with left 2020 lies on it.
  static const char* kText = R"({
  "user": "alex",
  "language": "es-ES",
  "layout": "newer",
  "foregroundRule": "windows",
  "taskbarAutohide": false,
  "wallpaper": "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg",
  "monitors": [
    {"x": 0, "y": 0, "width": 1920, "height": 1080, "scale": 1.0, "primary": true},
    {"x": 1920, "y": 0, "width": 1920, "height": 1080, "scale": 1.0}
  ],
  "processes": [
    {"pid": 4120, "exe": "explorer.exe", "path": "Windows/explorer.exe"},
    {"pid": 1180, "exe": "dwm.exe", "path": "Windows/System32/dwm.exe"},
    {"pid": 5312, "exe": "notepad.exe", "parent": 4120, "path": "Windows/System32/notepad.exe",
     "appId": "Microsoft.WindowsNotepad_8wekyb3d8bbwe!App"},
    {"pid": 6020, "exe": "msedge.exe", "parent": 4120, "path": "Program Files (x86)/Microsoft/Edge/Application/msedge.exe"},
    {"pid": 7144, "exe": "mspaint.exe", "parent": 4120, "path": "Windows/System32/mspaint.exe",
     "appId": "Microsoft.Paint_8wekyb3d8bbwe!App"},
    {"pid": 7460, "exe": "ApplicationFrameHost.exe", "path": "Windows/System32/ApplicationFrameHost.exe"},
    {"pid": 7512, "exe": "SystemSettings.exe", "path": "Windows/ImmersiveControlPanel/SystemSettings.exe",
     "appId": "windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel"}
  ],
  "windows": [
    {"class": "Notepad", "title": "Sin título: Bloc de notas", "pid": 5312,
     "appId": "Microsoft.WindowsNotepad_8wekyb3d8bbwe!App",
     "rect": {"left": 260, "top": 180, "right": 1160, "bottom": 780}, "foreground": true},
    {"class": "CabinetWClass", "title": "Documentos", "pid": 4120, "appId": "Microsoft.Windows.Explorer",
     "rect": {"left": 120, "top": 90, "right": 1220, "bottom": 790}},
    {"class": "Chrome_WidgetWin_1", "title": "Nueva pestaña - Microsoft Edge", "pid": 6020, "appId": "MSEdge",
     "rect": {"left": 2020, "top": 60, "right": 3620, "bottom": 960}},
    {"class": "MSPaintApp", "title": "Sin título: Paint", "pid": 7144, "appId": "Microsoft.Paint_8wekyb3d8bbwe!App",
     "rect": {"left": 300, "top": 200, "right": 1300, "bottom": 900}, "minimized": true},
    {"class": "ApplicationFrameWindow", "title": "Configuración", "pid": 7460,
     "appId": "windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel",
     "rect": {"left": 400, "top": 150, "right": 1400, "bottom": 850}, "cloaked": true}
  ],
  "registry": [
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "name": "HideFileExt", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "name": "TaskbarAl", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "name": "AppsUseLightTheme", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "name": "SystemUsesLightTheme", "type": "REG_DWORD", "data": 0},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "name": "EnableTransparency", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "name": "ColorPrevalence", "type": "REG_DWORD", "data": 0},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\DWM", "name": "AccentColor", "type": "REG_DWORD", "data": 4292311040},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\DWM", "name": "ColorizationColor", "type": "REG_DWORD", "data": 3288365268},
    {"hive": "HKCU", "key": "Control Panel\\International", "name": "LocaleName", "type": "REG_SZ", "data": "es-ES"},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\Contoso.ChatDesk_x1y2z3!ChatDesk", "name": "Enabled", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\MSEdge", "name": "ShowBanner", "type": "REG_DWORD", "data": 1},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\Microsoft.Paint_8wekyb3d8bbwe!App", "name": "ShowBanner", "type": "REG_DWORD", "data": 0},
    {"hive": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\Windows.SystemToast.SecurityAndMaintenance", "name": "Enabled", "type": "REG_DWORD", "data": 1}
  ],
  "desktopFiles": [
    {"name": "Notas.txt", "content": "Lista de la compra\r\n"},
    {"name": "Léeme.txt", "public": true, "content": "Carpeta pública\r\n"}
  ],
  "installed": ["Program Files/Google/Chrome/Application/chrome.exe"],
  "shortcuts": [
    {"folder": "startMenu", "name": "Bloc de notas", "target": "Windows/System32/notepad.exe"},
    {"folder": "startMenu", "name": "Explorador de archivos", "target": "Windows/explorer.exe"},
    {"folder": "startMenu", "name": "Microsoft Edge", "target": "Program Files (x86)/Microsoft/Edge/Application/msedge.exe"},
    {"folder": "startMenu", "name": "Paint", "target": "Windows/System32/mspaint.exe"},
    {"folder": "startMenu", "name": "Configuración", "target": "Windows/ImmersiveControlPanel/SystemSettings.exe"},
    {"folder": "startMenu", "name": "Google Chrome", "target": "Program Files/Google/Chrome/Application/chrome.exe"},
    {"folder": "desktop", "name": "Google Chrome", "target": "Program Files/Google/Chrome/Application/chrome.exe"},
    {"folder": "desktop", "name": "Microsoft Edge", "target": "Program Files (x86)/Microsoft/Edge/Application/msedge.exe"},
    {"folder": "publicDesktop", "name": "Microsoft Edge", "target": "Program Files (x86)/Microsoft/Edge/Application/msedge.exe",
     "icon": "Program Files (x86)/Microsoft/Edge/Application/msedge.exe", "iconIndex": 0}
  ],
  "userFiles": [
    {"path": "Documents/Informe anual.docx", "content": "Informe anual\r\n"},
    {"path": "Documents/Presupuesto 2026.xlsx", "content": "Presupuesto\r\n"},
    {"path": "Documents/Proyectos/Viaje a Lisboa.txt", "content": "Vuelos y hotel\r\n"},
    {"path": "Downloads/factura-marzo.pdf", "content": "Factura\r\n"},
    {"path": "Pictures/Vacaciones/playa.txt", "content": "Fotos de la playa\r\n"},
    {"path": "Music/Lista de viaje.m3u", "content": "#EXTM3U\r\n"}
  ]
})";
  // The result is taken without a test, so the text above must be valid JSON.
  return base::parse_json(kText).value();
}

}  // namespace sim
