/*
 * Applies the desktop icon setting in two stages: the user's desktop in this process, then the
 * public desktop in an elevated copy of the program that reports back through its exit code. A
 * mutex kept in the shell's state covers both stages and the saving of the setting. The elevated
 * copy is started only after a look at the disk shows work for it, which spares the user a
 * needless permission prompt.
 */
#include "dock/desktop_icons_setting.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "base/path_text.h"
#include "dock/desktop_icons.h"
#include "dock/desktop_icons_backup.h"
#include "dock/saved_setting.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/app_state.h"
#include "state/lang.h"

namespace dock {
namespace fs = std::filesystem;

namespace {

// Held for a whole restyle, so two calls never work on the same backup at once.
struct RestyleTurn {
  std::mutex mu;
};

// Reads the state again after manage, so two threads that both found nothing still end up with the
// same mutex.
std::shared_ptr<RestyleTurn> restyle_turn(shell::Shell& shell) {
  if (auto turn = shell.state<RestyleTurn>()) return turn;
  shell.manage<RestyleTurn>(std::make_shared<RestyleTurn>());  // the first one made stays
  return shell.state<RestyleTurn>();
}

// Switching on needs at least one shortcut on the public desktop; switching off needs a backup
// file in the store. A folder that cannot be found or listed counts as no work, not as an error.
bool public_step_needed(platform::Platform& platform, bool on) {
  std::error_code ec;
  if (!on) {
    auto store = program_data_dir(platform.files());
    return store && fs::symlink_status(*store / kIconBackupFile, ec).type() != fs::file_type::not_found;
  }
  auto desktop = platform.files().known_folder(platform::KnownFolder::kPublicDesktop);
  if (!desktop) return false;
  // The error_code forms keep the walk from throwing: a failed open or step ends the loop and the
  // answer is false.
  fs::directory_iterator it(*desktop, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string ext = base::path_text(it->path().extension());
    // Lowercased so that `.LNK` matches too; the cast matters because tolower is undefined for
    // negative char values.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".lnk") return true;
  }
  return false;
}

}  // namespace

base::Result<int> elevated_public_mac_icons(platform::Platform& platform, bool on) {
  // An elevated copy of a program that ordinary users can replace would run their code as administrator.
  QB_TRY_OK(own_folder_protected(platform));
  auto& processes = platform.processes();
  const auto exe = processes.image_path(processes.current_pid());
  if (!exe) return base::err(std::string("the path of this program cannot be read"));
  auto code = processes.run_elevated(*exe, on ? "--mac-icons-public on" : "--mac-icons-public off");
  if (!code)
    return state::text_error(
        {"Administrator permission wasn't given: the public desktop shortcuts stay as they were",
         "No diste permiso de administrador: los accesos del escritorio público se quedan como estaban",
         "L'autorisation administrateur n'a pas été donnée : les raccourcis du bureau public restent tels quels"});
  // The exit code carries both outcomes: 0 or more is the count of changed shortcuts, below zero
  // is a failure.
  if (*code < 0)
    return state::text_error({"Windows didn't allow changing the public desktop shortcuts",
                              "Windows no dejó cambiar los accesos del escritorio público",
                              "Windows n'a pas permis de modifier les raccourcis du bureau public"});
  return *code;
}

base::Result<int> set_desktop_icons(shell::Shell& shell, platform::Platform& platform, bool on) {
  const auto turn = restyle_turn(shell);
  std::lock_guard one_at_a_time(turn->mu);
  fs::path dir;
  {
    // The folder is copied out in its own scope, so the app state is not locked during the slow
    // restyle and the permission prompt.
    auto s = state::app_state(shell).lock();
    dir = s->dir;
  }
  // A failure here returns at once: the public desktop is not tried and the setting keeps its old
  // value.
  QB_TRY(user_count, user_desktop_mac_icons(platform, dir, on));
  int count = *user_count;
  if (public_step_needed(platform, on)) {
    // With 3 shortcuts changed on the user's desktop, a public failure is dropped and the reply is
    // 3. With 0 changed, the error is returned before the setting is saved.
    auto public_count = elevated_public_mac_icons(platform, on);
    if (public_count)
      count += *public_count;
    else if (count == 0)
      return base::err(public_count.error());
  }
  (void)save_setting(shell, [on](state::Config& c) { c.desktop_mac_icons = on; });
  return count;
}

}  // namespace dock
