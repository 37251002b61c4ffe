// The system's SQLite library, loaded at run time, and the one query the notification mirror
// makes of the Windows notification database.
#pragma once

#include <cstdint>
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
};

struct NotifQuery {
  // Non-zero: the open, prepare or bind failed with this SQLite code (-1: a NUL in a text).
  int error = 0;
  std::vector<NotifRow> rows;
  // False when a step failed (busy, locked, damaged) before the end: the rows are those read
  // before it.
  bool complete = true;
};

// Opens the database read-only with an 800 ms busy time, runs `sql` with `param` bound to ?1
// when given, gathers the rows and closes it again. Texts are read as UTF-8 with bad bytes
// replaced.
NotifQuery query_notif_db(const SqliteApi& api, const std::string& path, const std::string& sql,
                          std::optional<std::int64_t> param = std::nullopt);

}  // namespace notifmirror
