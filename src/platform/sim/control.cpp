/*
 * Turns a named operation and its JSON arguments into a call on the simulated platform, and the
 * outcome into a JSON reply or an error. The branches here read what they need from the arguments
 * before they call the sim, so a value rejected at that stage changes nothing. Operations with no
 * result of their own answer with an empty object. A name that matches no branch is offered to the
 * handlers of the other areas in turn, and the first one that answers ends the search.
 */
#include "platform/sim/control.h"

#include <algorithm>
#include <array>

#include "base/file.h"
#include "base/hex.h"
#include "platform/sim/icon_decode.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_notifications.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_control_centre.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_foreground.h"
#include "platform/sim/sim_media_sessions.h"
#include "platform/sim/wifi_bt_control.h"
#include "platform/sim/sim_file_drag.h"
#include "platform/sim/sim_figures_control.h"

namespace sim {
using base::Json;
using platform::Hwnd;

namespace {

base::Result<Hwnd> hwnd_arg(const Json& args) {
  if (!args.contains("hwnd")) return base::err("missing `hwnd`");
  return hwnd_from_json(args["hwnd"]);
}

// The limit of one million either way also makes the narrowing to int lossless.
base::Result<int> int_arg(const Json& args, const char* key) {
  QB_TRY(v, get_int(args, key));
  if (*v < -1000000 || *v > 1000000) return base::err(std::string("`") + key + "` is out of range");
  return static_cast<int>(*v);
}

// For sim calls that report only true or false: false is taken to mean that the handle names no
// window.
base::Result<Json> done(bool ok, Hwnd h) {
  if (!ok) return base::err("no window " + std::to_string(h));
  return Json::object();
}

// "#rrggbb" or "#rrggbbaa" as blue, green, red, alpha.
base::Result<std::array<std::uint8_t, 4>> colour_arg(const std::string& text) {
  // The first character is tested before substr(1), so empty text never reaches it. "#ff8000"
  // decodes to the bytes 255, 128, 0 and is returned as {0, 128, 255, 255}: blue first, with full
  // alpha when none is given.
  const auto rgba = text.empty() || text[0] != '#' ? std::nullopt : base::from_hex(std::string_view(text).substr(1));
  if (!rgba || (rgba->size() != 3 && rgba->size() != 4)) return base::err("`colour` must be #rrggbb or #rrggbbaa");
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>((*rgba)[i]); };
  return std::array<std::uint8_t, 4>{byte(2), byte(1), byte(0), rgba->size() == 4 ? byte(3) : std::uint8_t{255}};
}

// Chooses among three forms in a fixed order: no picture at all, a decoded PNG file, or a plain
// rectangle of one colour.
base::Result<ShellPictures> shell_pictures_arg(const Json& args) {
  ShellPictures p;
  QB_TRY(factory, get_bool_or(args, "factory", true));
  p.factory = *factory;
  QB_TRY(none, get_bool_or(args, "none", false));
  // With `none` true or `factory` false the size and colour are neither required nor checked.
  if (*none || !p.factory) return p;
  // A `png` wins over `width`, `height` and `colour`, which are then ignored; the size comes from
  // the decoded picture.
  if (args.contains("png")) {
    QB_TRY(file, get_string(args, "png"));
    QB_TRY(bytes, base::read_file(*file));
    IcoEntry entry;
    entry.png = true;
    // The span only borrows the file's bytes, so `bytes` must stay alive until decode_entry has
    // returned.
    entry.data = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    QB_TRY(picture, decode_entry(entry));
    p.width = picture->width;
    p.height = picture->height;
    p.bgra = std::move(picture->bgra);
    return p;
  }
  QB_TRY(w, int_arg(args, "width"));
  QB_TRY(h, int_arg(args, "height"));
  // The bounds are checked before the pixel buffer is sized from them, so a negative or huge side
  // cannot reach the multiplication below.
  if (*w < 1 || *h < 1 || *w > kMaxIconSide || *h > kMaxIconSide)
    return base::err("`width` and `height` must be from 1 to " + std::to_string(kMaxIconSide));
  // Opaque mid-grey, used when no `colour` is given, in the same blue, green, red, alpha order
  // that colour_arg returns.
  std::array<std::uint8_t, 4> bgra = {128, 128, 128, 255};
  if (args.contains("colour")) {
    QB_TRY(text, get_string(args, "colour"));
    QB_TRY(c, colour_arg(*text));
    bgra = *c;
  }
  p.width = *w;
  p.height = *h;
  p.bgra.resize(static_cast<std::size_t>(*w) * *h * 4);
  // Four bytes per pixel with no padding between rows: a 2 by 1 picture has 8 bytes, filled at
  // offsets 0 and 4.
  for (std::size_t i = 0; i < p.bgra.size(); i += 4) std::copy(bgra.begin(), bgra.end(), p.bgra.begin() + i);
  return p;
}

}  // namespace

base::Result<Json> apply_control(SimPlatform& sim, std::string_view op, const Json& raw_args) {
  // Null counts as an empty object, so operations without arguments can be sent with none, while
  // the others fail on their first missing key.
  const Json args = raw_args.is_null() ? Json::object() : raw_args;
  if (!args.is_object()) return base::err("control arguments must be an object");

  if (op == "cursor") {
    QB_TRY(x, int_arg(args, "x"));
    QB_TRY(y, int_arg(args, "y"));
    // Stays empty when `left` is absent, which keeps "not mentioned" apart from an explicit false.
    std::optional<bool> left;
    if (args.contains("left")) {
      if (!args["left"].is_boolean()) return base::err("`left` must be true or false");
      left = args["left"].get<bool>();
    }
    sim.set_cursor({*x, *y}, left);
    return Json::object();
  }
  if (op == "activate" || op == "minimize" || op == "maximize" || op == "restore" || op == "close" ||
      op == "remove_window") {
    QB_TRY(h, hwnd_arg(args));
    if (op == "activate") return done(sim.activate(*h), *h);
    if (op == "minimize") return done(sim.minimize(*h), *h);
    if (op == "maximize") return done(sim.maximize(*h), *h);
    if (op == "restore") return done(sim.restore(*h), *h);
    // close and remove_window return an error of their own, so their message is passed on instead
    // of the "no window" text from done.
    if (op == "close") return empty_or_error(sim.close(*h));
    return empty_or_error(sim.remove_window(*h));
  }
  if (op == "fullscreen") {
    QB_TRY(h, hwnd_arg(args));
    QB_TRY(on, get_bool_or(args, "on", true));
    return done(sim.set_fullscreen(*h, *on), *h);
  }
  if (op == "power") {
    QB_TRY(power, load_power(args, sim.power_spec()));
    sim.set_power(*power);
    return Json::object();
  }
  // suspend, resume and advance depend on whether the computer sleeps: a second suspend is an
  // error, resume needs a sleeping computer and advance an awake one.
  if (op == "suspend") {
    if (!sim.suspend()) return base::err("the computer already sleeps");
    return Json::object();
  }
  if (op == "resume") {
    // A resume without `seconds` counts as 60 seconds of sleep. A negative value is refused before
    // the sim is called, so the computer then stays asleep.
    int slept = 60;
    if (args.contains("seconds")) {
      QB_TRY(s, int_arg(args, "seconds"));
      if (*s < 0) return base::err("`seconds` must not be negative");
      slept = *s;
    }
    if (!sim.resume(std::chrono::seconds(slept))) return base::err("the computer is awake");
    return Json::object();
  }
  if (op == "advance") {
    QB_TRY(s, int_arg(args, "seconds"));
    if (*s < 0) return base::err("`seconds` must not be negative");
    if (!sim.advance_clock(std::chrono::seconds(*s))) return base::err("the computer sleeps");
    return Json::object();
  }
  if (op == "desktop_wallpaper") {
    QB_TRY(path, get_string(args, "path"));
    // The length is counted in bytes: 259 passes and 260 is refused. An embedded NUL is refused
    // because C-style string calls would end the path there.
    if (path->size() > 259 || path->find('\0') != std::string::npos) return base::err("`path` is not a usable path");
    sim.set_desktop_wallpaper(*path);
    return Json::object();
  }
  if (op == "desktop_icon") {
    QB_TRY(name, get_string(args, "name"));
    QB_TRY(is_public, get_bool_or(args, "public", false));
    QB_TRY(size, int_arg(args, "size"));
    return sim.desktop_icon(*name, *is_public, *size);
  }
  if (op == "set_shell_thumbnail") {
    QB_TRY(path, get_string(args, "path"));
    QB_TRY(pictures, shell_pictures_arg(args));
    sim.set_shell_pictures(*path, std::move(*pictures));
    return Json::object();
  }
  if (op == "move") {
    QB_TRY(h, hwnd_arg(args));
    // The rectangle is read from the argument object itself, so its keys stand beside `hwnd`
    // rather than in a nested object.
    QB_TRY(r, rect_from_json(args));
    return done(sim.move_window(*h, *r), *h);
  }
  if (op == "add_window") {
    QB_TRY(h, sim.add_window(args));
    return Json{{"hwnd", hwnd_json(*h)}};
  }
  if (op == "set_layout") {
    QB_TRY(name, get_string(args, "layout"));
    QB_TRY(layout, layout_from_name(*name));
    sim.set_layout(*layout);
    return Json::object();
  }
  if (op == "set_monitors") {
    if (!args.contains("monitors")) return base::err("missing `monitors`");
    auto monitors = load_monitors(args["monitors"]);
    if (!monitors) return base::err("monitors: " + monitors.error());
    // A list that parses can still be refused by the sim, and that error is returned without the
    // "monitors:" prefix used above.
    return empty_or_error(sim.set_monitors(*monitors));
  }
  if (op == "foreground_rule") {
    QB_TRY(name, get_string(args, "rule"));
    QB_TRY(rule, rule_from_name(*name));
    sim.set_foreground_rule(*rule);
    return Json::object();
  }
  if (op == "fail_next") {
    QB_TRY(name, get_string(args, "op"));
    int count = 1;
    if (args.contains("count")) {
      QB_TRY(c, int_arg(args, "count"));
      count = *c;
    }
    return empty_or_error(sim.fail_next(*name, count));
  }
  if (op == "press_hot_key") {
    auto mods = get_int(args, "modifiers");
    auto vk = int_arg(args, "vk");
    if (!mods) return base::err(mods.error());
    if (!vk) return base::err(vk.error());
    // This check comes before the cast to unsigned, where -1 would otherwise turn into a very
    // large modifier mask.
    if (*mods < 0 || *mods > 0xFFFF) return base::err("`modifiers` is out of range");
    auto repeat = get_bool_or(args, "repeat", false);
    if (!repeat) return base::err(repeat.error());
    auto id = sim.press_hot_key(static_cast<std::uint32_t>(*mods), *vk, *repeat);
    // A press that yields no id is still a success; the reply then holds a null `id`.
    return Json{{"id", id ? Json(*id) : Json()}};
  }
  if (op == "journal") {
    std::uint64_t since = 0;
    if (args.contains("since")) {
      if (!args["since"].is_number_integer() || args["since"].get<long long>() < 0)
        return base::err("`since` must be a non-negative integer");
      since = args["since"].get<std::uint64_t>();
    }
    auto records = sim.journal(since);
    // `last` lets a caller carry on from where it stopped. With `since` 40 and records up to 43 it
    // is 43; with no records it stays 40, so the position never falls back to zero.
    const std::uint64_t last = records.empty() ? since : records.back().seq;
    return Json{{"records", journal_json(records)}, {"last", last}};
  }
  if (op == "snapshot") return sim.snapshot();
  // From here on an empty answer means the operation is not that handler's, and the next is asked.
  // Anything else is returned at once, so a name handled earlier, here or in the branches above,
  // hides the same name in a later handler.
  if (auto r = apply_notif_control(sim, op, args)) return std::move(*r);
  if (auto bt = apply_bluetooth_control(sim, op, args)) return std::move(*bt);
  if (auto media = apply_media_control(sim, op, args)) return std::move(*media);
  if (auto keys = apply_hot_key_control(sim, op, args)) return std::move(*keys);
  if (auto cc = apply_control_core_control(sim, op, args)) return std::move(*cc);
  if (auto net = apply_wifi_bt_control(sim, op, args)) return std::move(*net);
  if (auto drag = apply_file_drag_control(sim, op, args)) return std::move(*drag);
  if (auto figures = apply_figures_control(sim, op, args)) return std::move(*figures);
  if (auto front = apply_menubar_control(sim, op, args)) return std::move(*front);
  return base::err("unknown control operation `" + std::string(op) + "`");
}

}  // namespace sim
