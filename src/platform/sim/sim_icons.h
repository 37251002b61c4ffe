// The icons of the sim's shell items: every application of the scenario (by its executable's
// image path or its "shell:AppsFolder\" key), files and folders, each drawn as a BGRA bitmap in
// one of the three forms image factories hand out: premultiplied alpha, straight alpha, or no
// alpha at all (every alpha byte 0, opaque as drawn).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/core.h"

namespace sim {

enum class AlphaForm { kPremultiplied, kStraight, kNone };
enum class IconShape { kDisc, kPage, kFolder, kSquare };

struct IconLook {
  std::array<std::uint8_t, 3> rgb{};  // the glyph's colour, red first
  IconShape shape = IconShape::kDisc;
  AlphaForm form = AlphaForm::kPremultiplied;
  bool own_exe = false;  // this program: its icon group, when the sim has one
};

// The look of an application by its executable's file name or its application id, case
// ignored; names the sim does not know get a disc of a colour of their own.
IconLook app_icon_look(std::string_view name);

// A parsing name the shell resolves by name rather than on disk ("shell:...", "::{...}").
bool is_shell_name(std::string_view name);

// What the shell knows of `key` (a shell name as given, or a normalised absolute path): an
// application key of a window's application id, the image path of a scenario process, this
// program, an existing file or folder. Call with core.mu held.
std::optional<IconLook> icon_look_locked(Core& core, const std::string& key);

// An icon file's picture at size x size, as the shell draws it: the file's image that suits the
// size, scaled, its alpha premultiplied (an image without alpha takes its mask); nothing when
// the file is no readable icon file.
std::optional<std::vector<std::uint8_t>> ico_file_picture(const std::filesystem::path& ico, int size);

// The look as a size x size bitmap, blue, green, red, alpha, rows top to bottom.
std::vector<std::uint8_t> draw_icon(const IconLook& look, int size);

}  // namespace sim
