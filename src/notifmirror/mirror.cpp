#include "notifmirror/mirror.h"

#include <filesystem>
#include <system_error>

#include "alerts/isla_alert.h"
#include "base/path_text.h"
#include "notifmirror/banners.h"
#include "notifmirror/toast_text.h"
#include "state/app_state.h"

namespace notifmirror {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::shared_ptr<MirrorStatus> register_mirror_status(shell::Shell& shell) {
  if (auto existing = shell.state<MirrorStatus>()) return existing;
  shell.manage<MirrorStatus>(std::make_shared<MirrorStatus>());
  return shell.state<MirrorStatus>();
}

std::string notif_status(shell::Shell& shell) {
  auto status = shell.state<MirrorStatus>();
  return status ? status->get() : kStatusOff;
}

std::optional<Mirror::Database> Mirror::find_database() {
  auto local = platform_.files().known_folder(platform::KnownFolder::kLocalAppData);
  if (!local) return std::nullopt;
  const fs::path db = *local / "Microsoft" / "Windows" / "Notifications" / "wpndatabase.db";
  auto identity = base::os::file_identity(db);
  if (!identity) return std::nullopt;
  return Database{base::path_text(db), *identity};
}

void Mirror::release_banners() {
  if (silenced_ || banner_backup_exists(platform_.files())) restore_notif_banners(platform_);
  silenced_ = false;
}

void Mirror::off() {
  status_.set(kStatusOff);
  release_banners();
  baseline_taken_ = false;
}

void Mirror::unreadable() {
  status_.set(kStatusNoDb);
  // While the database cannot be read Windows shows its own banners.
  if (silenced_) release_banners();
}

void Mirror::take_baseline(const NotifDb& db, const base::os::FileIdentity& identity) {
  if (!cursor_.start(db)) return unreadable();
  identity_ = identity;
  gone_ = false;
  baseline_taken_ = true;
  status_.set(kStatusOk);
}

bool Mirror::rebase(const NotifDb& db, const base::os::FileIdentity& identity) {
  if (!cursor_.restart(db)) {
    unreadable();
    return false;
  }
  identity_ = identity;
  return true;
}

void Mirror::tick(const MirrorSettings& settings) {
  if (!settings.mirror) return off();
  const auto found = find_database();
  if (!found) gone_ = baseline_taken_;
  if (!found || !api_) return unreadable();
  const NotifDb db(*api_, found->path);
  if (db.error() != 0) return unreadable();
  if (!baseline_taken_) return take_baseline(db, found->identity);
  // Another file in the database's place: the orders counted so far are not its own.
  if (gone_ || found->identity != identity_) {
    if (!rebase(db, found->identity)) return;
    gone_ = false;
  }
  regular_pass(db, settings);
}

void Mirror::regular_pass(const NotifDb& db, const MirrorSettings& settings) {
  const auto q = cursor_.next(db);
  // Rows read before a failed step count; a step that fails before any row is a failed read.
  const bool read = q.error == 0 && (q.complete || !q.rows.empty());
  status_.set(read ? kStatusOk : kStatusNoDb);
  if (read) {
    for (const auto& row : q.rows) {
      if (is_notif_skipped(row.primary_id)) continue;
      if (auto alert = notif_alert(row.primary_id, row.payload))
        alerts::emit_isla_alert(shell_, "bell", alert->title, alert->text, 4500);
    }
  }
  // Windows' banners stay silent only while the island is there to show the toasts instead.
  const bool island = settings.isla && shell_.has_window("isla");
  if (settings.silence && read && island) {
    silence_notif_banners(platform_);
    silenced_ = true;
  } else if (silenced_) {
    release_banners();
  }
}

void Mirror::stop() {
  if (silenced_) release_banners();
}

bool Mirror::settled() { return !silenced_ && !banner_backup_exists(platform_.files()); }

void notif_mirror_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, std::stop_token stop) {
  const auto status = register_mirror_status(shell);
  const auto sqlite = load_sqlite_api(platform.libraries());
  Mirror mirror(shell, platform, sqlite ? &sqlite->api : nullptr, *status);
  auto& app = state::app_state(shell);
  const auto settings = [&app] {
    auto data = app.lock();
    return MirrorSettings{data->config.notif_mirror, data->config.notif_silence, data->config.isla};
  };
  while (clock.sleep_for(2s, stop)) {
    auto now = settings();
    mirror.tick(now);
    // Off with the banners put back, nothing changes until the mirror is switched on: the thread
    // waits for that, and counts from the moment it comes. A backup it could not remove keeps it
    // looking every 2 s.
    while (!now.mirror && mirror.settled()) {
      if (!app.wait_until(stop, [](const state::AppStateData& d) { return d.config.notif_mirror; })) break;
      now = settings();
      mirror.tick(now);
    }
  }
  mirror.stop();
}

}  // namespace notifmirror
