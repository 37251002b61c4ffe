/*
 * Binds the system's SQLite at run time and runs the mirror's queries through the resulting table
 * of function pointers. A NotifDb holds one connection, and both of its readers go through
 * prepare, step the statement, copy out what they need and finalize it before they return. The
 * table is held by reference, so it has to outlive every NotifDb made with it.
 */
#include "notifmirror/sqlite_api.h"

#include <string_view>
#include <utility>

#include "base/unicode.h"

namespace notifmirror {
namespace {

template <class F>
bool look_up(platform::LoadedLibrary& lib, const char* name, F*& fn) {
  // The cast checks nothing: the field's declared signature has to match the exported function.
  fn = reinterpret_cast<F*>(lib.proc_address(name));
  return fn != nullptr;
}

}  // namespace

std::optional<LoadedSqlite> load_sqlite_api(platform::Libraries& libraries) {
  auto lib = libraries.load_library("winsqlite3.dll");
  if (!lib) return std::nullopt;
  auto& l = **lib;
  SqliteApi a;
  const bool all = look_up(l, "sqlite3_open_v2", a.open_v2) && look_up(l, "sqlite3_prepare_v2", a.prepare_v2) &&
                   look_up(l, "sqlite3_step", a.step) && look_up(l, "sqlite3_column_int64", a.column_int64) &&
                   look_up(l, "sqlite3_column_text", a.column_text) && look_up(l, "sqlite3_column_blob", a.column_blob) &&
                   look_up(l, "sqlite3_column_bytes", a.column_bytes) && look_up(l, "sqlite3_finalize", a.finalize) &&
                   look_up(l, "sqlite3_close", a.close) && look_up(l, "sqlite3_busy_timeout", a.busy_timeout) &&
                   look_up(l, "sqlite3_bind_int64", a.bind_int64);
  if (!all) return std::nullopt;
  return LoadedSqlite{std::move(*lib), a};
}

NotifDb::NotifDb(const SqliteApi& api, const std::string& path) : api_(api) {
  // c_str() ends at the first NUL, so such a path would name a different, shorter file.
  if (path.find('\0') != std::string::npos) {
    error_ = -1;
    return;
  }
  if (const int rc = api_.open_v2(path.c_str(), &db_, kSqliteOpenReadOnly, nullptr); rc != kSqliteOk) {
    // SQLite can hand back a handle even when the open fails, and it still has to be closed; the
    // null then keeps the destructor from closing it twice.
    if (db_) api_.close(db_);
    db_ = nullptr;
    error_ = rc;
    return;
  }
  api_.busy_timeout(db_, 800);
}

NotifDb::~NotifDb() {
  if (db_) api_.close(db_);
}

int NotifDb::prepare(const std::string& sql, std::initializer_list<std::int64_t> params, SqliteStmt*& st) const {
  if (!db_) return error_;
  if (sql.find('\0') != std::string::npos) return -1;
  if (const int rc = api_.prepare_v2(db_, sql.c_str(), -1, &st, nullptr); rc != kSqliteOk) return rc;
  int index = 0;
  for (const std::int64_t value : params) {
    // Parameters count from 1, so the first value goes to ?1. A failed bind finalizes here,
    // because callers finalize only after kSqliteOk.
    if (const int rc = api_.bind_int64(st, ++index, value); rc != kSqliteOk) {
      api_.finalize(st);
      st = nullptr;
      return rc;
    }
  }
  return kSqliteOk;
}

NotifQuery NotifDb::rows(const std::string& sql, std::initializer_list<std::int64_t> params) const {
  NotifQuery q;
  SqliteStmt* st = nullptr;
  if ((q.error = prepare(sql, params, st)) != kSqliteOk) return q;
  int rc = kSqliteDone;
  while ((rc = api_.step(st)) == kSqliteRow) {
    NotifRow r;
    r.order = api_.column_int64(st, 0);
    // SQLite's pointers last only until the next step or finalize, hence the copies; a null column
    // leaves its string empty.
    if (const unsigned char* id = api_.column_text(st, 1)) r.primary_id = base::utf8_lossy(reinterpret_cast<const char*>(id));
    const int n = api_.column_bytes(st, 2);
    const void* p = api_.column_blob(st, 2);
    if (n > 0 && p) r.payload = base::utf8_lossy(std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)));
    r.id = api_.column_int64(st, 3);
    q.rows.push_back(std::move(r));
  }
  // A failed step leaves error at 0: busy after three rows gives those three with complete false.
  q.complete = rc == kSqliteDone;
  api_.finalize(st);
  return q;
}

std::optional<std::vector<std::int64_t>> NotifDb::numbers(const std::string& sql, std::initializer_list<std::int64_t> params,
                                                          int columns) const {
  SqliteStmt* st = nullptr;
  if (prepare(sql, params, st) != kSqliteOk) return std::nullopt;
  // Stays without a value when the step fails, so a locked database is not taken for an empty
  // table.
  std::optional<std::vector<std::int64_t>> row;
  if (const int rc = api_.step(st); rc == kSqliteRow) {
    row.emplace();
    for (int c = 0; c < columns; ++c) row->push_back(api_.column_int64(st, c));
  } else if (rc == kSqliteDone) {
    row.emplace();
  }
  api_.finalize(st);
  return row;
}

}  // namespace notifmirror
