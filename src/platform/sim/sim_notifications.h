// The Windows notification database of the simulated user: a real SQLite file at
// %LOCALAPPDATA%\Microsoft\Windows\Notifications\wpndatabase.db with the Notification and
// NotificationHandler tables as Windows lays them out. Windows is its only writer; here the sim
// writes the toasts a test or the desktop view posts, and can hold the database locked, damage
// it or take it away. Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

struct sqlite3;

namespace sim {

class SimPlatform;

class SimNotifications {
 public:
  explicit SimNotifications(std::filesystem::path db_file) : file_(std::move(db_file)) {}
  ~SimNotifications();
  SimNotifications(const SimNotifications&) = delete;
  SimNotifications& operator=(const SimNotifications&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Makes the folder and the database with its tables when missing.
  base::Status ensure();
  // An application shows a toast: its handler row (made on its first toast) and a Notification
  // row of type toast with the XML as payload and the next "Order". Returns that order.
  base::Result<std::int64_t> post_toast(const std::string& app_id, const std::string& xml);

  // "ok": readable again (a damaged or missing database is made anew, empty); "locked": a
  // writer holds an exclusive lock until the state changes; "corrupt": the file is not a
  // database; "missing": the file is gone.
  base::Status set_state(std::string_view state);

 private:
  base::Result<sqlite3*> open_locked();  // with mu_ held
  void release_lock();                    // with mu_ held

  const std::filesystem::path file_;
  std::mutex mu_;
  sqlite3* holder_ = nullptr;  // the connection holding the exclusive lock
};

// The control operations of the notifications (nullopt when `op` is none of them):
//   post_toast {app, xml} -> {order}
//   notif_db   {state: "ok"|"locked"|"corrupt"|"missing"} -> {}
std::optional<base::Result<base::Json>> apply_notif_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
