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

namespace {

constexpr const char* kBaselineSql = "select coalesce(max(\"Order\"),0), '', '' from Notification";
constexpr const char* kNewToastsSql =
    "select n.\"Order\", h.PrimaryId, n.Payload from Notification n join NotificationHandler h on "
    "h.RecordId=n.HandlerId where n.Type='toast' and n.\"Order\">?1 order by n.\"Order\" limit 12";
constexpr std::int64_t kPerPass = 12;

// Where the count starts in a database that took the place of the one read before. One made
// anew numbers from 1 and, found within a pass or two of its making, holds only toasts that came
// while the mirror could not look: all of them are shown. One holding more than a pass's worth
// is a history put in place: only its newest order is taken.
std::int64_t replaced_from(std::int64_t highest) { return highest <= kPerPass ? 0 : highest; }

}  // namespace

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

std::optional<std::int64_t> Mirror::highest_order(const std::string& db) {
  // Only a complete read counts: a lock met half-way must not leave the baseline at 0 and
  // replay the whole history.
  const auto q = query_notif_db(*api_, db, kBaselineSql);
  if (q.error != 0 || !q.complete) return std::nullopt;
  return q.rows.empty() ? 0 : q.rows.front().order;
}

void Mirror::take_baseline(const Database& db) {
  const auto highest = highest_order(db.path);
  if (!highest) return unreadable();
  last_order_ = *highest;
  identity_ = db.identity;
  baseline_taken_ = true;
  status_.set(kStatusOk);
}

bool Mirror::rebase(const Database& db) {
  const auto highest = highest_order(db.path);
  if (!highest) {
    unreadable();
    return false;
  }
  last_order_ = replaced_from(*highest);
  identity_ = db.identity;
  return true;
}

void Mirror::tick(const MirrorSettings& settings) {
  if (!settings.mirror) return off();
  const auto db = find_database();
  if (!db || !api_) return unreadable();
  if (!baseline_taken_) return take_baseline(*db);
  // Another file in the database's place: the orders counted so far are not its own.
  if (db->identity != identity_ && !rebase(*db)) return;
  regular_pass(db->path, settings);
}

void Mirror::regular_pass(const std::string& db, const MirrorSettings& settings) {
  const auto q = query_notif_db(*api_, db, kNewToastsSql, last_order_);
  // Rows read before a failed step count; a step that fails before any row is a failed read.
  const bool read = q.error == 0 && (q.complete || !q.rows.empty());
  status_.set(read ? kStatusOk : kStatusNoDb);
  if (read) {
    for (const auto& row : q.rows) {
      last_order_ = std::max(last_order_, row.order);
      if (is_notif_skipped(row.primary_id)) continue;
      if (auto alert = notif_alert(row.primary_id, row.payload))
        alerts::emit_isla_alert(shell_, "bell", alert->title, alert->text, 4500);
    }
  }
  // Nothing new may also mean a database emptied where it stands, numbering again from 1: its
  // next toasts are read at the next pass.
  if (read && q.complete && q.rows.empty()) {
    if (const auto highest = highest_order(db); highest && *highest < last_order_)
      last_order_ = replaced_from(*highest);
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

void notif_mirror_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, std::stop_token stop) {
  const auto status = register_mirror_status(shell);
  const auto sqlite = load_sqlite_api(platform.libraries());
  Mirror mirror(shell, platform, sqlite ? &sqlite->api : nullptr, *status);
  while (clock.sleep_for(2s, stop)) {
    MirrorSettings settings;
    {
      auto data = state::app_state(shell).lock();
      settings = {data->config.notif_mirror, data->config.notif_silence, data->config.isla};
    }
    mirror.tick(settings);
  }
  mirror.stop();
}

}  // namespace notifmirror
