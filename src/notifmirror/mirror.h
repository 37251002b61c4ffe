// The notification mirror: every 2 s it reads the toasts that arrived in the Windows
// notification database since its last look and raises each as an island alert, silencing
// Windows' own banners meanwhile when the settings ask for it and the island is there.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "base/clock.h"
#include "base/os/file_io.h"
#include "notifmirror/sqlite_api.h"
#include "notifmirror/toast_cursor.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace notifmirror {

inline constexpr const char* kStatusOff = "off";
inline constexpr const char* kStatusOk = "ok";
inline constexpr const char* kStatusNoDb = "no_db";

// The mirror's status ("off", "ok" or "no_db") behind its own lock; registered with the shell
// by the mirror thread, read by notif_status.
class MirrorStatus {
 public:
  void set(const char* status) {
    std::lock_guard l(mu_);
    status_ = status;
  }
  std::string get() const {
    std::lock_guard l(mu_);
    return status_;
  }

 private:
  mutable std::mutex mu_;
  std::string status_ = kStatusOff;
};

std::shared_ptr<MirrorStatus> register_mirror_status(shell::Shell& shell);
// "off" until the mirror has registered its status.
std::string notif_status(shell::Shell& shell);

struct MirrorSettings {
  bool mirror = false;   // notifMirror
  bool silence = true;   // notifSilence
  bool isla = true;      // isla
};

// The mirror thread's own state and one pass of it. Owned by one thread.
class Mirror {
 public:
  // `api` null: the library or one of its functions is missing.
  Mirror(shell::Shell& shell, platform::Platform& platform, const SqliteApi* api, MirrorStatus& status)
      : shell_(shell), platform_(platform), api_(api), status_(status) {}
  void tick(const MirrorSettings& settings);
  // The mirror stops: the banners it silenced come back.
  void stop();
  // No banners silenced by it and no backup left to put back.
  bool settled();

 private:
  struct Database {
    std::string path;
    base::os::FileIdentity identity;
  };
  std::optional<Database> find_database();
  void off();
  void unreadable();
  void take_baseline(const NotifDb& db, const base::os::FileIdentity& identity);
  // False when the replaced database cannot be read.
  bool rebase(const NotifDb& db, const base::os::FileIdentity& identity);
  void regular_pass(const NotifDb& db, const MirrorSettings& settings);
  void release_banners();

  shell::Shell& shell_;
  platform::Platform& platform_;
  const SqliteApi* api_;
  MirrorStatus& status_;
  bool baseline_taken_ = false;
  ToastCursor cursor_;
  base::os::FileIdentity identity_;  // the database file the cursor's orders belong to
  // The database was gone at the last look: the file found next is another, even where the file
  // system gives it the number of the one removed.
  bool gone_ = false;
  bool silenced_ = false;
};

// The thread body: loads the library once, then a pass every 2 s until stopped; while the mirror
// is off and has put the banners back, it waits for the setting instead.
void notif_mirror_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, std::stop_token stop);

}  // namespace notifmirror
