/*
 * Builds fixed answers for Mac commands on a machine that is not one. The replies carry every
 * field with an off or empty value, so a page can read them without testing for absence; only the
 * bundle and the processor name vary.
 */
#include "isla/mac_commands.h"

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/lang.h"

namespace isla {
namespace {

// The processor the program was built for.
constexpr const char* kArch =
#if defined(__x86_64__) || defined(_M_X64)
    "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    "x86";
#else
    "unknown";
#endif

}  // namespace

std::string app_bundle_folder(const std::optional<std::filesystem::path>& exe) {
  if (!exe) return {};
  // From /Apps/X.app/Contents/MacOS/x the three steps lead to /Apps/X.app. A path too short for
  // them ends at its root or empty, has no extension and gives "".
  const auto folder = exe->parent_path().parent_path().parent_path();
  if (folder.extension() != ".app") return {};
  return base::utf8_lossy(base::path_text(folder));
}

base::Json mac_info_json(const std::string& bundle) {
  return base::Json{{"mac", false},         {"hasNotch", false},     {"notchW", 0.0},        {"notchH", 0.0},
                    {"music", "off"},       {"musicDetail", ""},     {"inApplications", false},
                    {"fromDiskImage", false}, {"bundle", bundle},    {"macos", ""},          {"arch", kArch}};
}

base::Json mac_state_json() {
  return base::Json{{"awake", false},       {"dark", false}, {"desktopIcons", false},
                    {"hiddenFiles", false}, {"volume", 0},   {"muted", false}};
}

base::Error only_on_mac() {
  return state::text_error({"Only available on Mac", "Solo está en Mac", "Disponible seulement sur Mac"});
}

}  // namespace isla
