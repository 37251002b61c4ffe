// The system's SQLite library, loaded at run time, and the read-only reads the notification
// mirror makes of the Windows notification database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace notifmirror {

struct SqliteDb;
struct SqliteStmt;

inline constexpr int kSqliteOk = 0;
inline constexpr int kSqliteRow = 100;
inline constexpr int kSqliteDone = 101;
inline constexpr int kSqliteOpenReadOnly = 1;

// The entry points the mirror calls, looked up by their exported names.
struct SqliteApi {
  int (*open_v2)(const char* file, SqliteDb** db, int flags, const char* vfs) = nullptr;
  int (*prepare_v2)(SqliteDb* db, const char* sql, int bytes, SqliteStmt** stmt, const char** tail) = nullptr;
  int (*step)(SqliteStmt* stmt) = nullptr;
  long long (*column_int64)(SqliteStmt* stmt, int col) = nullptr;
  const unsigned char* (*column_text)(SqliteStmt* stmt, int col) = nullptr;
  const void* (*column_blob)(SqliteStmt* stmt, int col) = nullptr;
  int (*column_bytes)(SqliteStmt* stmt, int col) = nullptr;
  int (*finalize)(SqliteStmt* stmt) = nullptr;
  int (*close)(SqliteDb* db) = nullptr;
  int (*busy_timeout)(SqliteDb* db, int ms) = nullptr;
  int (*bind_int64)(SqliteStmt* stmt, int index, long long value) = nullptr;
};

// The library and its table; the library stays loaded while this lives.
struct LoadedSqlite {
  std::unique_ptr<platform::LoadedLibrary> library;
  SqliteApi api;
};

// Loads winsqlite3.dll and looks up every entry point; nothing when the library or any one of
// them is missing.
std::optional<LoadedSqlite> load_sqlite_api(platform::Libraries& libraries);

struct NotifRow {
  std::int64_t order = 0;  // column 0
  std::string primary_id;  // column 1
  std::string payload;     // column 2
  std::int64_t id = 0;     // column 3, the row's Id
};

struct NotifQuery {
  // Non-zero: the prepare or bind failed with this SQLite code (-1: a NUL in a text).
  int error = 0;
  std::vector<NotifRow> rows;
  // False when a step failed (busy, locked, damaged) before the end: the rows are those read
  // before it.
  bool complete = true;
};

// The database opened read-only with an 800 ms busy time, for the statements of one pass; closed
// when it goes.
class NotifDb {
 public:
  NotifDb(const SqliteApi& api, const std::string& path);
  ~NotifDb();
  NotifDb(const NotifDb&) = delete;
  NotifDb& operator=(const NotifDb&) = delete;

  // Non-zero: the open failed with this SQLite code (-1: a NUL in the path).
  int error() const { return error_; }
  // Runs `sql`, `params` bound to ?1, ?2 and on, and gathers its rows. Texts are read as UTF-8
  // with bad bytes replaced.
  NotifQuery rows(const std::string& sql, std::initializer_list<std::int64_t> params = {}) const;
  // The first `columns` columns of the first row of `sql`, as integers (0 for a null); an empty
  // list when it gives no row, nothing when it fails.
  std::optional<std::vector<std::int64_t>> numbers(const std::string& sql, std::initializer_list<std::int64_t> params,
                                                   int columns) const;

 private:
  // The statement ready to step, or the code it failed with.
  int prepare(const std::string& sql, std::initializer_list<std::int64_t> params, SqliteStmt*& st) const;

  const SqliteApi& api_;
  SqliteDb* db_ = nullptr;
  int error_ = 0;
};

}  // namespace notifmirror
