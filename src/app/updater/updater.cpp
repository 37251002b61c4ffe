/*
 * Finds out whether a later version is on offer and takes it from download to a running installer.
 * check_update and install both go through ask, so an installation works from a freshly fetched
 * manifest and not from the last stored state. watch_loop repeats check_update on a timer and
 * announces what it finds. The package is verified twice, in memory and again as read back from
 * the disk, before anything is started. One stop source cancels the transfers of both paths.
 */
#include "app/updater/updater.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "alerts/isla_alert.h"
#include "app/updater/manifest.h"
#include "base/file.h"
#include "base/path_text.h"
#include "base/semver.h"
#include "dock/taskbar_setting.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/events.h"
#include "state/lang.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The package on the disk is no longer the one fetched and checked.
constexpr state::TextTriple kPackageChanged{
    "The downloaded update changed on the disk, so it was not installed",
    "La actualización descargada cambió en el disco, así que no se instaló",
    "La mise à jour téléchargée a changé sur le disque : elle n'a pas été installée"};

base::Json text_or_null(const std::optional<std::string>& s) { return s ? base::Json(*s) : base::Json(nullptr); }

// Only the characters of `s` are lowered, so `tail` must be given in lower case.
bool ends_with_ci(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The path part of an address, without query and fragment.
std::string_view url_path(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace

// Absent texts are sent as null, so the receiver finds the same keys in every state.
base::Json update_state_json(const UpdateState& s) {
  return base::Json{{"current", s.current},   {"available", text_or_null(s.available)},
                    {"notes", text_or_null(s.notes)}, {"error", text_or_null(s.error)},
                    {"checked", s.checked},   {"store", s.store}};
}

// An unreadable key does not stop construction; the failure is kept in `key_` and reported by ask.
// `key_` is read from `config_`, so it must stay declared after it.
Updater::Updater(UpdaterConfig config, Deps deps)
    : config_(std::move(config)),
      deps_(std::move(deps)),
      key_(minisign::parse_public_key(config_.public_key)) {
  if (!deps_.http) deps_.http = std::make_shared<net::Client>();
}

// The query is ignored and case does not matter, so "a.MSI?x=1" goes to msiexec; any other ending
// is run as a program itself. store_package applies the same test, so the saved file's extension
// agrees with this command.
std::vector<std::string> Updater::installer_argv(const fs::path& package, std::string_view url) {
  if (ends_with_ci(url_path(url), ".msi")) return {"msiexec.exe", "/i", base::path_text(package), "/passive", "/norestart"};
  return {base::path_text(package), "/P"};
}

base::Result<std::optional<Updater::Offer>> Updater::ask() {
  // Tested before any transfer. install relies on it when it uses `*key_` after ask has succeeded.
  if (!key_) return base::err("the update key cannot be read: " + key_.error());
  net::Request req;
  req.url = config_.endpoint;
  req.headers = {{"Accept", "application/json"}};
  req.max_bytes = config_.max_manifest_bytes;
  req.total_timeout = config_.manifest_timeout;
  req.stop = stop_.get_token();
  QB_TRY(res, deps_.http->send(req));
  QB_TRY(manifest, update::parse_manifest(res->body));
  QB_TRY(newer, update::is_newer(manifest->version, deps_.current_version));
  // Success without an offer means the program is up to date, which callers must keep apart from
  // an error.
  if (!*newer) return std::optional<Offer>{};
  auto pkg = manifest->platforms.find(config_.platform_key);
  if (pkg == manifest->platforms.end())
    return base::err("the update manifest has no package for " + config_.platform_key);
  std::string_view v = manifest->version;
  if (!v.empty() && v.front() == 'v') v.remove_prefix(1);
  // The parse cannot fail here: is_newer has already parsed the same text, with the same leading
  // "v" removed.
  return std::optional<Offer>(Offer{base::parse_semver(v)->to_string(), manifest->notes, pkg->second.url, pkg->second.signature});
}

UpdateState Updater::check_update() {
  UpdateState s;
  s.current = deps_.current_version;
  s.checked = true;
  auto offer = ask();
  if (!offer) {
    s.error = offer.error();
  } else if (*offer) {
    s.available = (*offer)->version;
    s.notes = (*offer)->notes;
  }
  {
    // Stored before the event goes out, so a receiver that then calls last() gets this state. The
    // lock is released before the emit.
    std::lock_guard lock(last_mu_);
    last_ = s;
  }
  state::emit(deps_.shell, state::event::kUpdate, update_state_json(s));
  return s;
}

UpdateState Updater::last() const {
  std::lock_guard lock(last_mu_);
  if (last_) return *last_;
  // `checked` stays false here, which tells this state from the result of a real check.
  UpdateState placeholder;
  placeholder.current = deps_.current_version;
  return placeholder;
}

base::Result<fs::path> Updater::store_package(const Offer& offer, const std::string& bytes) {
  const auto dir = deps_.app_dir ? deps_.app_dir() : std::nullopt;
  if (!dir) return base::err("the application-data folder is not known yet");
  const fs::path folder = *dir / "updates";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::err("cannot create " + base::path_text(folder) + ": " + ec.message());
  // The name is ours: the version is a checked semantic version, the address only picks the kind.
  const bool msi = ends_with_ci(url_path(offer.url), ".msi");
  const fs::path file = folder / base::to_path("quillbeam-" + offer.version + (msi ? ".msi" : "-setup.exe"));
  QB_TRY_OK(base::write_file_atomic(file, bytes));
  return file;
}

base::Status Updater::install() {
  QB_TRY(offer, ask());
  if (!*offer)
    return base::err(std::string(state::pick_text(
        {"You already have the latest version", "Ya tienes la última versión", "Vous avez déjà la dernière version"})));
  state::emit_update_progress(deps_.shell, 0);

  // Starts at 0 to match the progress just sent, so the first report from the download is a
  // change.
  std::uint64_t shown = 0;
  net::Request req;
  req.url = (*offer)->url;
  req.follow_redirects = true;
  req.max_bytes = config_.max_package_bytes;
  req.total_timeout = config_.package_timeout;
  req.stop = stop_.get_token();
  req.on_chunk = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
    if (!total) return;
    // 5 MB of 20 MB gives 25. The lower bound of 1 avoids dividing by zero when the announced
    // total is 0, and the cap holds the result at 100 if more arrives than announced.
    const std::uint64_t pct = std::min<std::uint64_t>(100, received * 100 / std::max<std::uint64_t>(*total, 1));
    // Many chunks fall within the same percent; only a change is sent.
    if (pct == shown) return;
    shown = pct;
    state::emit_update_progress(deps_.shell, pct);
  };
  QB_TRY(res, deps_.http->send(req));
  // Verified in memory first, so bytes that fail the check are never written to the updates
  // folder.
  QB_TRY_OK(minisign::verify(*key_, res->body, (*offer)->signature));

  QB_TRY(file, store_package(**offer, res->body));
  // What runs is what is on disk: check those bytes again, no more of them than were fetched.
  QB_TRY(written, base::read_file_at_most(*file, config_.max_package_bytes));
  // A read that yields no bytes object is treated as a changed package, just like a failed second
  // check ends the installation.
  base::Status st = *written ? minisign::verify(*key_, **written, (*offer)->signature)
                             : base::Status(state::text_error(kPackageChanged));
  if (!st) {
    std::error_code ec;
    // The removal's own error is dropped, so the caller hears why the package was refused.
    fs::remove(*file, ec);
    return st;
  }

  // The taskbar stays visible while the installer runs.
  dock::restore_taskbar(deps_.shell, deps_.platform);
  const auto argv = installer_argv(*file, (*offer)->url);
  base::Status started;
  if (config_.launch) {
    started = config_.launch(argv);
  } else {
    auto pid = deps_.platform.processes().spawn_detached(argv);
    if (!pid) started = base::err(pid.error());
  }
  // The callback below may end the process, so it must run only once the installer has really
  // started; after a failure the program carries on.
  if (!started) return started;
  if (deps_.installer_started) deps_.installer_started();
  return {};
}

void Updater::watch_loop(std::stop_token stop) {
  // A false result means the stop was requested during the wait, and the loop ends without another
  // check.
  if (!deps_.clock.sleep_for(kFirstCheckDelay, stop)) return;
  for (;;) {
    const UpdateState s = check_update();
    if (s.available) {
      std::lock_guard lock(announced_mu_);
      // With 1.2.0 found by three checks in a row, only the first announces it; 1.3.0 later is
      // announced again. A failed check has no version and leaves `announced_` alone, so it does
      // not cause a repeat.
      if (announced_ != s.available) {
        announced_ = s.available;
        const std::string title = state::pick_text({"Quillbeam {v} available", "Quillbeam {v} disponible",
                                                    "Quillbeam {v} disponible"},
                                                   {{"v", *s.available}});
        const std::string text(state::pick_text({"Tap to update", "Toca para actualizar", "Touchez pour mettre à jour"}));
        alerts::emit_isla_alert(deps_.shell, "download", title, text, 8000);
      }
    }
    // The wait begins when the check is over, so checks from this loop never overlap.
    if (!deps_.clock.sleep_for(kCheckInterval, stop)) return;
  }
}

}  // namespace app
