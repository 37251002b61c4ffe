#include "notifmirror/mirror.h"

#include <filesystem>
#include <system_error>

#include "isla/alerts.h"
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

std::optional<std::string> Mirror::database_path() {
  auto local = platform_.files().known_folder(platform::KnownFolder::kLocalAppData);
  if (!local) return std::nullopt;
  const fs::path db = *local / "Microsoft" / "Windows" / "Notifications" / "wpndatabase.db";
  std::error_code ec;
  (void)fs::status(db, ec);
  if (ec || !fs::exists(db, ec)) return std::nullopt;
  return db.string();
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

void Mirror::tick(const MirrorSettings& settings) {
  if (!settings.mirror) return off();
  const auto db = database_path();
  if (!db || !api_) {
    status_.set(kStatusNoDb);
    // While the database cannot be read Windows shows its own banners.
    if (silenced_) release_banners();
    return;
  }
  if (!baseline_taken_) {
    // Only a complete read counts: a lock met half-way must not leave the baseline at 0 and
    // replay the whole history.
    const auto q = query_notif_db(*api_, *db, kBaselineSql);
    if (q.error != 0 || !q.complete) {
      status_.set(kStatusNoDb);
      if (silenced_) release_banners();
      return;
    }
    last_order_ = q.rows.empty() ? 0 : q.rows.front().order;
    baseline_taken_ = true;
    status_.set(kStatusOk);
    return;
  }
  regular_pass(*db, settings);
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
        isla::emit_isla_alert(shell_, "bell", alert->title, alert->text, 4500);
    }
  }
  if (settings.silence && read) {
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
      settings = {data->config.notif_mirror, data->config.notif_silence};
    }
    mirror.tick(settings);
  }
  mirror.stop();
}

}  // namespace notifmirror
