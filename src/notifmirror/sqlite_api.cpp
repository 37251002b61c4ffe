#include "notifmirror/sqlite_api.h"

#include <utility>

#include "base/unicode.h"

namespace notifmirror {
namespace {

template <class F>
bool look_up(platform::LoadedLibrary& lib, const char* name, F*& fn) {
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

NotifQuery query_notif_db(const SqliteApi& api, const std::string& path, const std::string& sql,
                          std::optional<std::int64_t> param) {
  NotifQuery q;
  if (path.find('\0') != std::string::npos || sql.find('\0') != std::string::npos) {
    q.error = -1;
    return q;
  }
  SqliteDb* db = nullptr;
  if (const int rc = api.open_v2(path.c_str(), &db, kSqliteOpenReadOnly, nullptr); rc != kSqliteOk) {
    if (db) api.close(db);
    q.error = rc;
    return q;
  }
  api.busy_timeout(db, 800);
  SqliteStmt* st = nullptr;
  if (const int rc = api.prepare_v2(db, sql.c_str(), -1, &st, nullptr); rc != kSqliteOk) {
    api.close(db);
    q.error = rc;
    return q;
  }
  if (param) {
    if (const int rc = api.bind_int64(st, 1, *param); rc != kSqliteOk) {
      api.finalize(st);
      api.close(db);
      q.error = rc;
      return q;
    }
  }
  int rc = kSqliteDone;
  while ((rc = api.step(st)) == kSqliteRow) {
    NotifRow r;
    r.order = api.column_int64(st, 0);
    if (const unsigned char* id = api.column_text(st, 1)) r.primary_id = base::utf8_lossy(reinterpret_cast<const char*>(id));
    const int n = api.column_bytes(st, 2);
    const void* p = api.column_blob(st, 2);
    if (n > 0 && p) r.payload = base::utf8_lossy(std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)));
    q.rows.push_back(std::move(r));
  }
  q.complete = rc == kSqliteDone;
  api.finalize(st);
  api.close(db);
  return q;
}

}  // namespace notifmirror
