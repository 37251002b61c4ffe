/*
 * Keeps an SQLite database of toasts in `file_` and can put that file into a locked, corrupt or
 * missing state. Work normally uses a connection that is opened, has its tables made and is closed
 * again within one call. The locked state is the exception: `holder_` then stays open inside an
 * exclusive transaction, and posts go through it. The entry points take `mu_`, which `open_locked`
 * and `release_lock` expect to be held already.
 */
#include "platform/sim/sim_notifications.h"

#include <sqlite3.h>

#include "base/file.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

// Run on each open by `open_locked`, so both statements must do nothing when the tables exist. The
// unique PrimaryId is what lets `handler_id` insert without looking first.
constexpr const char* kSchema = R"sql(
create table if not exists NotificationHandler (
  RecordId integer primary key autoincrement not null, PrimaryId text not null unique,
  HandlerType text not null default 'app:desktop', CreatedTime integer, ModifiedTime integer,
  WNSId text, WNFEventName integer, SystemDataPropertySet blob);
create table if not exists Notification (
  Id integer primary key autoincrement not null, HandlerId integer not null, ActivityId blob,
  Type text not null, Payload blob, Tag text, "Group" text, "Order" integer not null,
  ExpiryTime integer, ArrivalTime integer, DataVersion integer, PayloadType text, BootId integer,
  ExpiresOnReboot integer not null default 0,
  foreign key (HandlerId) references NotificationHandler(RecordId) on delete cascade);
)sql";

// Owns one prepared statement. It must be destroyed before its connection is closed, because
// `sqlite3_close` refuses while statements remain; the helpers below keep theirs as locals for
// that reason. If preparing fails the pointer is null, which `sqlite3_finalize` accepts.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// Call it before closing `db`, since the message belongs to the connection. A null handle means
// SQLite couldn't allocate one.
base::Error db_error(sqlite3* db, const std::string& what) {
  return base::err(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

base::Status exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return {};
  // Copied first, because SQLite allocated the message and it is freed on the next line.
  std::string why = msg ? msg : "failed";
  sqlite3_free(msg);
  return base::err(why);
}

// Finds the application's row, making it when absent. The id is selected by name because an
// ignored insert doesn't update `last_insert_rowid`.
base::Result<std::int64_t> handler_id(sqlite3* db, const std::string& app_id) {
  Statement insert(db, "insert or ignore into NotificationHandler (PrimaryId) values (?1)");
  if (!insert.ok()) return db_error(db, "the handler");
  sqlite3_bind_text(insert.get(), 1, app_id.data(), static_cast<int>(app_id.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) return db_error(db, "the handler");
  Statement find(db, "select RecordId from NotificationHandler where PrimaryId = ?1");
  if (!find.ok()) return db_error(db, "the handler");
  sqlite3_bind_text(find.get(), 1, app_id.data(), static_cast<int>(app_id.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(find.get()) != SQLITE_ROW) return db_error(db, "the handler");
  return sqlite3_column_int64(find.get(), 0);
}

// Adds the toast and returns its place in the order, which runs across all applications. The first
// toast in an empty table gets 1; after a highest order of 5 the next gets 6.
base::Result<std::int64_t> insert_toast(sqlite3* db, const std::string& app_id, const std::string& xml) {
  QB_TRY(handler, handler_id(db, app_id));
  Statement insert(db,
                   "insert into Notification (HandlerId, Type, Payload, \"Order\", ArrivalTime, PayloadType) "
                   "values (?1, 'toast', ?2, (select coalesce(max(\"Order\"), 0) + 1 from Notification), "
                   "strftime('%s','now'), 'xml')");
  if (!insert.ok()) return db_error(db, "the toast");
  sqlite3_bind_int64(insert.get(), 1, *handler);
  sqlite3_bind_blob(insert.get(), 2, xml.data(), static_cast<int>(xml.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) return db_error(db, "the toast");
  // `last_insert_rowid` belongs to the connection, so this must run on the same `db` with no other
  // insert in between.
  Statement order(db, "select \"Order\" from Notification where Id = last_insert_rowid()");
  if (!order.ok() || sqlite3_step(order.get()) != SQLITE_ROW) return db_error(db, "the toast");
  return sqlite3_column_int64(order.get(), 0);
}

}  // namespace

SimNotifications::~SimNotifications() {
  std::lock_guard l(mu_);
  release_lock();
}

// On success the caller owns the connection and must close it or keep it in `holder_`.
base::Result<sqlite3*> SimNotifications::open_locked() {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) return base::err("cannot create " + file_.parent_path().string() + ": " + ec.message());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    auto e = db_error(db, "cannot open " + file_.string());
    // SQLite usually hands back a handle even when opening fails, so it has to be closed here too.
    sqlite3_close(db);
    return e;
  }
  // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 2000);
  // SQLite reads the file lazily, so content that isn't a database shows up here and not at the
  // open above.
  if (auto s = exec(db, kSchema); !s) {
    sqlite3_close(db);
    return base::err("cannot make the tables of " + file_.string() + ": " + s.error());
  }
  return db;
}

// Commits before closing, because closing with the transaction open would roll back the toasts
// posted during the lock. Does nothing when no lock is held.
void SimNotifications::release_lock() {
  if (!holder_) return;
  (void)exec(holder_, "commit");
  sqlite3_close(holder_);
  holder_ = nullptr;
}

base::Status SimNotifications::ensure() {
  std::lock_guard l(mu_);
  // The tables were made before the lock was taken, and a second connection would only wait on our
  // own exclusive lock and fail.
  if (holder_) return {};
  QB_TRY(db, open_locked());
  sqlite3_close(*db);
  return {};
}

base::Result<std::int64_t> SimNotifications::post_toast(const std::string& app_id, const std::string& xml) {
  std::lock_guard l(mu_);
  // Windows goes on writing while it holds the lock.
  if (holder_) return insert_toast(holder_, app_id, xml);
  QB_TRY(db, open_locked());
  auto order = insert_toast(*db, app_id, xml);
  sqlite3_close(*db);
  return order;
}

// Each change starts by letting go of the lock, so the file can be probed, replaced or locked
// again without our own connection in the way.
base::Status SimNotifications::set_state(std::string_view state) {
  std::lock_guard l(mu_);
  release_lock();
  std::error_code ec;
  if (state == "ok") {
    std::error_code size_ec;
    // An empty file needs no probe, because SQLite takes it as a new database.
    if (fs::exists(file_, ec) && fs::file_size(file_, size_ec) > 0) {
      sqlite3* probe = nullptr;
      // The query forces SQLite to read the file; opening alone can succeed on content that isn't
      // a database. A file that passes is kept with its toasts, and one that fails is removed and
      // made anew below.
      const bool fine = sqlite3_open_v2(file_.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                        exec(probe, "select count(*) from sqlite_master");
      sqlite3_close(probe);
      if (!fine) fs::remove(file_, ec);
    }
    QB_TRY(db, open_locked());
    sqlite3_close(*db);
    return {};
  }
  if (state == "locked") {
    QB_TRY(db, open_locked());
    if (auto s = exec(*db, "begin exclusive"); !s) {
      sqlite3_close(*db);
      return base::err("cannot lock " + file_.string() + ": " + s.error());
    }
    // The connection is kept open on purpose: the lock lasts as long as its transaction, until the
    // next `set_state` or the destructor.
    holder_ = *db;
    return {};
  }
  // Replaces the whole file, toasts included. A run of one repeated byte lacks the header SQLite
  // expects, so posting fails until the state is set to ok or missing.
  if (state == "corrupt") return base::write_file_atomic(file_, std::string(4096, '\x5a'));
  if (state == "missing") {
    // Removing a file that isn't there sets no error, so repeating this succeeds. The next post or
    // `ensure` creates the database again, empty.
    fs::remove(file_, ec);
    if (ec) return base::err("cannot remove " + file_.string() + ": " + ec.message());
    return {};
  }
  return base::err("`state` must be ok, locked, corrupt or missing");
}

namespace {

base::Result<base::Json> post_toast_op(SimPlatform& sim, const base::Json& args) {
  QB_TRY(app, get_string(args, "app"));
  QB_TRY(xml, get_string(args, "xml"));
  QB_TRY(order, sim.notifications().post_toast(*app, *xml));
  return base::Json{{"order", *order}};
}

base::Result<base::Json> notif_db_op(SimPlatform& sim, const base::Json& args) {
  QB_TRY(state, get_string(args, "state"));
  QB_TRY_OK(sim.notifications().set_state(*state));
  return base::Json::object();
}

}  // namespace

// Gives nullopt for an operation that isn't handled here, which differs from a handled one that
// failed.
std::optional<base::Result<base::Json>> apply_notif_control(SimPlatform& sim, std::string_view op, const base::Json& args) {
  if (op == "post_toast") return post_toast_op(sim, args);
  if (op == "notif_db") return notif_db_op(sim, args);
  return std::nullopt;
}

}  // namespace sim
