/*
 * Drives the notification mirror pass by pass against a simulated notification database and
 * registry, and checks the alerts it sends, the status it reports and the ShowBanner values it
 * changes. A test posts toasts, calls tick() and compares the titles that came out. The first good
 * pass after a start or an off spell only takes a baseline, so most tests tick once before they
 * post what should be shown. Faulty can stand between the mirror and SQLite to fail steps and
 * record queries. One test runs the mirror's thread instead, on a manual clock.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "base/clock.h"
#include "base/file.h"
#include "base/thread.h"
#include "isla/window.h"
#include "notifmirror/banners.h"
#include "notifmirror/mirror.h"
#include "platform/sim/sim_notifications.h"
#include "wall/wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using base::Json;
using notifmirror::MirrorSettings;
using notifmirror::SqliteApi;
using notifmirror::SqliteStmt;

// In order, the values switch on the mirror, the silencing of Windows' own banners, and the island
// that shows the alerts; the last keeps its default except in kNoIsland. kOff leaves silencing on,
// so tests that use it show that switching off the mirror is enough to give the banners back.
constexpr MirrorSettings kMirror{true, false};
constexpr MirrorSettings kMirrorSilent{true, true};
constexpr MirrorSettings kOff{false, true};
constexpr MirrorSettings kNoIsland{true, true, false};

const char* kChat = "Contoso.ChatDesk_x1y2z3!ChatDesk";

// The texts go into the XML unescaped, so callers pass plain words: an ampersand or an angle
// bracket would change what the parser reads.
std::string toast(const std::vector<std::string>& texts) {
  std::string xml = "<toast><visual><binding template=\"ToastGeneric\">";
  for (const auto& t : texts) xml += "<text>" + t + "</text>";
  return xml + "</binding></visual></toast>";
}

// The system library with two faults a test can arm: steps that fail as busy, and a record of
// every statement prepared, every value bound and the work of every statement finalized.
struct Faulty {
  struct Bound {
    std::string sql;
    int index;
    long long value;
  };
  // SetUp fills this before a test calls api(). The wrappers are lambdas without captures, as
  // plain function pointers require, so whatever they share has to be static.
  static inline SqliteApi real;
  static inline int busy_steps = 0;
  static inline std::vector<std::string> prepared;
  // Keyed by handle. SQLite may hand out a freed address again, and the next successful prepare
  // then overwrites the old text.
  static inline std::map<SqliteStmt*, std::string> sql_of;
  static inline std::vector<Bound> bound;
  static inline long long vm_steps = 0;  // the steps of SQLite's virtual machine
  // Static state outlives a test, so SetUp calls this to keep one test's records out of the next.
  // The real table stays as it is.
  static void clear() {
    busy_steps = 0;
    prepared.clear();
    sql_of.clear();
    bound.clear();
    vm_steps = 0;
  }
  static SqliteApi api() {
    SqliteApi a = real;
    // 5 is SQLITE_BUSY. With busy_steps at 1 the next step of any statement fails without reaching
    // SQLite, and the one after it runs normally.
    a.step = [](SqliteStmt* st) { return busy_steps > 0 ? (--busy_steps, 5) : real.step(st); };
    a.prepare_v2 = [](notifmirror::SqliteDb* db, const char* sql, int n, SqliteStmt** st, const char** tail) {
      prepared.emplace_back(sql);
      const int rc = real.prepare_v2(db, sql, n, st, tail);
      if (rc == SQLITE_OK) sql_of[*st] = sql;
      return rc;
    };
    a.bind_int64 = [](SqliteStmt* st, int i, long long v) {
      bound.push_back({sql_of[st], i, v});
      return real.bind_int64(st, i, v);
    };
    a.finalize = [](SqliteStmt* st) {
      // The counter belongs to the statement, so it has to be read before the statement is
      // destroyed. A statement that is still open has added nothing to vm_steps.
      if (st) vm_steps += sqlite3_stmt_status(reinterpret_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 0);
      return real.finalize(st);
    };
    return a;
  }
};

class MirrorTest : public wall_test::WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
    sqlite_ = notifmirror::load_sqlite_api(sim_->libraries());
    ASSERT_TRUE(sqlite_) << "the system SQLite loads";
    Faulty::real = sqlite_->api;
    Faulty::clear();
    api_ = sqlite_->api;
    // The banners are silenced only while an island window exists, so the tests of silencing
    // depend on this window.
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
    // The mirror gets the address of api_, not the table itself, so a test can assign
    // Faulty::api() to api_ later and reach the mirror built here.
    mirror_ = std::make_unique<notifmirror::Mirror>(*sh_, *sim_, &api_, status_);
  }
  // A failed assertion in here marks the test as failed but returns only from this helper; the
  // test body goes on.
  void post(const std::vector<std::string>& texts, const std::string& app = kChat) {
    ASSERT_TRUE(sim_->notifications().post_toast(app, toast(texts)).ok());
  }
  void tick(const MirrorSettings& s, int n = 1) {
    for (int i = 0; i < n; ++i) mirror_->tick(s);
  }
  // The titles of the alerts sent since the last look.
  std::vector<std::string> new_titles() {
    std::vector<std::string> out;
    const auto all = sent("isla:alert");
    // sent() returns the alerts from the start of the test, so seen_ marks how far the last call
    // read. A second call with no pass between gives an empty list, and a toast sent twice shows
    // up as an extra title.
    for (std::size_t i = seen_; i < all.size(); ++i) out.push_back(all[i].payload["title"].get<std::string>());
    seen_ = all.size();
    return out;
  }
  std::string banner(const std::string& app) {
    auto v = sim_->registry().get_value(platform::Hive::kCurrentUser,
                                        std::string(notifmirror::kNotifSettingsKey) + "\\" + app, "ShowBanner");
    // A missing value is kept apart from a stored 0 or 1, because restoring an app that had none
    // must not leave one behind.
    if (!v) return "absent";
    return std::to_string(std::get<std::uint32_t>(v->data));
  }

  // Members are destroyed in reverse order, so the mirror goes first, while the status, the
  // function table and the loaded library it was given still exist.
  std::optional<notifmirror::LoadedSqlite> sqlite_;
  SqliteApi api_;
  notifmirror::MirrorStatus status_;
  std::unique_ptr<notifmirror::Mirror> mirror_;
  std::size_t seen_ = 0;
};

TEST_F(MirrorTest, OnlyToastsThatArriveAfterTheBaselineAreShownInOrderTwelveAPass) {
  post({"old one"});
  post({"old two"});
  tick(kMirror);
  EXPECT_EQ(status_.get(), "ok");
  EXPECT_TRUE(new_titles().empty()) << "the history is never shown";

  // Five toasts are posted and three come out: the security sender is skipped, and the toast whose
  // one text is an attribution has nothing to show. The skipped ones must not hold up "after",
  // which comes last.
  post({"Anna", "Hi there", "See you"});
  post({"Defender"}, "Windows.Defender");
  post({"attribution only"});
  ASSERT_TRUE(sim_->notifications()
                  .post_toast(kChat, "<toast><visual><binding><text placement=\"attribution\">x</text></binding></visual></toast>")
                  .ok());
  post({"after"});
  tick(kMirror);
  EXPECT_EQ(new_titles(), (std::vector<std::string>{"Anna", "attribution only", "after"}));
  const auto first = sent("isla:alert")[0];
  EXPECT_EQ(first.label, "isla");
  EXPECT_EQ(base::to_json(first.payload),
            R"({"icon":"bell","title":"Anna","text":"ChatDesk · Hi there · See you","ms":4500,"important":true})");

  // Thirty toasts at twelve a pass take three passes, 12 + 12 + 6, and the fourth finds nothing.
  // Comparing the joined titles with the whole burst shows that none is lost, repeated or
  // reordered where one pass ends and the next begins.
  for (int i = 0; i < 30; ++i) post({"burst " + std::to_string(i)});
  std::vector<std::size_t> per_pass;
  std::vector<std::string> all;
  for (int pass = 0; pass < 4; ++pass) {
    tick(kMirror);
    auto titles = new_titles();
    per_pass.push_back(titles.size());
    all.insert(all.end(), titles.begin(), titles.end());
  }
  EXPECT_EQ(per_pass, (std::vector<std::size_t>{12, 12, 6, 0}));
  std::vector<std::string> burst;
  for (int i = 0; i < 30; ++i) burst.push_back("burst " + std::to_string(i));
  EXPECT_EQ(all, burst);

  // Off and on again: what came meanwhile is not shown.
  tick(kOff);
  EXPECT_EQ(status_.get(), "off");
  post({"while off"});
  // The first pass after the off spell takes a new baseline that includes "while off"; the second
  // would show the toast if the old baseline were still in use.
  tick(kMirror, 2);
  EXPECT_TRUE(new_titles().empty());
}

TEST_F(MirrorTest, TheNewToastsAreAskedForWithABoundOrderNotSqlText) {
  api_ = Faulty::api();
  post({"old"});
  tick(kMirror);
  post({"new"});
  tick(kMirror, 2);
  std::vector<std::string> asked;  // the statements that ask for new toasts
  for (const auto& sql : Faulty::prepared)
    if (sql.find("join NotificationHandler") != std::string::npos) asked.push_back(sql);
  // Three passes ran but only two asked for new toasts, since the baseline pass uses other
  // statements.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], asked[1]) << "one statement whatever the order";
  EXPECT_NE(asked[0].find("n.\"Order\">?1"), std::string::npos) << asked[0];
  std::vector<long long> orders;  // the order each pass asks past
  for (const auto& b : Faulty::bound)
    if (b.sql == asked[0] && b.index == 1) orders.push_back(b.value);
  // "old" has order 1, so the first regular pass asks past 1 and finds "new" with order 2. The
  // next asks past 2, which shows that the count moved on after the alert was sent.
  EXPECT_EQ(orders, (std::vector<long long>{1, 2}));
}

TEST_F(MirrorTest, ALockMetWhileTakingTheBaselineNeverReplaysTheHistory) {
  api_ = Faulty::api();
  for (int i = 0; i < 3; ++i) post({"history " + std::to_string(i)});
  // The failure falls on the first step of the baseline. Were it taken as an empty table with a
  // highest order of 0, the next pass would show all three history toasts.
  Faulty::busy_steps = 1;
  tick(kMirror);
  EXPECT_EQ(status_.get(), "no_db");
  // One pass takes the baseline that failed before, the other is a regular pass that would expose
  // a wrong one.
  tick(kMirror, 2);
  EXPECT_EQ(status_.get(), "ok");
  EXPECT_TRUE(new_titles().empty());
  post({"fresh"});
  tick(kMirror);
  EXPECT_EQ(new_titles(), std::vector<std::string>{"fresh"});

  // A regular pass whose first step fails read nothing: no alerts, and not "ok".
  post({"later"});
  Faulty::busy_steps = 1;
  tick(kMirror);
  EXPECT_EQ(status_.get(), "no_db");
  // The failed pass must leave the count where it was: moved forward it would lose "later", and
  // dropped it would put "later" into a new baseline.
  tick(kMirror);
  EXPECT_EQ(new_titles(), std::vector<std::string>{"later"});
}

TEST_F(MirrorTest, ALockedDamagedOrMissingDatabaseIsNoDbUntilItCanBeReadAgain) {
  tick(kMirror);
  // Each state gets one pass that must fail and one that must recover, on the same Mirror object,
  // so a failed open may not stick.
  for (const char* state : {"locked", "corrupt", "missing"}) {
    ASSERT_TRUE(sim_->notifications().set_state(state).ok()) << state;
    tick(kMirror);
    EXPECT_EQ(status_.get(), "no_db") << state;
    ASSERT_TRUE(sim_->notifications().set_state("ok").ok());
    tick(kMirror);
    EXPECT_EQ(status_.get(), "ok") << state;
  }
  post({"after"});
  tick(kMirror);
  EXPECT_EQ(new_titles(), std::vector<std::string>{"after"});
}

// Windows' database made anew (or emptied) numbers its toasts from 1 again; one put in place
// whole may hold any history.
TEST_F(MirrorTest, AReplacedDatabaseLosesNoNewToastAndReplaysNoHistory) {
  const fs::path db = sim_->notifications().file();
  // Moves a database of `toasts` toasts over the live one: another file in its place.
  const auto put_in_place = [&](const std::string& name, int toasts) {
    const fs::path other = root_.path() / name;
    sim::SimNotifications made(other);
    for (int i = 0; i < toasts; ++i) ASSERT_TRUE(made.post_toast(kChat, toast({name + " " + std::to_string(i)})).ok());
    fs::rename(other, db);
  };
  struct Case {
    const char* what;
    std::function<void()> replace;
    std::vector<std::string> shown;
  } cases[] = {
      {"missing, then made anew by the next toasts",
       [&] {
         // The pass in the middle sees no database. Four "before" toasts have been counted by
         // then, so the two new ones, numbered from 1, lie below the last order seen and would be
         // lost if that count were kept.
         ASSERT_TRUE(sim_->notifications().set_state("missing").ok());
         tick(kMirrorSilent);
         EXPECT_EQ(status_.get(), "no_db");
         post({"away 1"});
         post({"away 2"});
       },
       {"away 1", "away 2"}},
      {"damaged, then made anew", [&] {
         ASSERT_TRUE(sim_->notifications().set_state("corrupt").ok());
         tick(kMirrorSilent);
         ASSERT_TRUE(sim_->notifications().set_state("ok").ok());
         post({"fresh"});
       },
       {"fresh"}},
      {"emptied where it stands", [&] {
         sqlite3* h = nullptr;
         // A separate connection empties the table, so the path and the file stay the same and
         // only the contents tell the mirror that its count no longer holds.
         ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(h, "delete from Notification", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(h);
         post({"after emptying"});
       },
       {"after emptying"}},
      {"made anew between two looks, numbered past the last order seen", [&] { put_in_place("new", 6); },
       {"new 0", "new 1", "new 2", "new 3", "new 4", "new 5"}},
      {"a long history put in its place", [&] { put_in_place("history", 40); }, {}},
  };
  // This baseline serves the whole table of cases. They run in order on one mirror and one path,
  // each starting from the database the case before it left.
  tick(kMirrorSilent);
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) post({"before"});
    tick(kMirrorSilent);
    EXPECT_EQ(new_titles().size(), 4u) << c.what;
    c.replace();
    // The two put_in_place cases lie on either side of the twelve toasts a pass sends: 6 are shown
    // in full, 40 count as history and none is shown. The second pass is there because one that
    // takes a baseline leaves the banners alone, and they must read "0" below.
    tick(kMirrorSilent, 2);
    EXPECT_EQ(new_titles(), c.shown) << c.what;
    EXPECT_EQ(status_.get(), "ok") << c.what;
    EXPECT_EQ(banner("MSEdge"), "0") << c.what;
    // One more toast shows that the count now follows the new database, even in the case where
    // nothing was shown.
    post({"next"});
    tick(kMirrorSilent);
    EXPECT_EQ(new_titles(), std::vector<std::string>{"next"}) << c.what;
  }
}

// A file system may give a file made anew the number of the one just removed: a database that was
// gone is another when it comes back, whatever its number, and its toasts are read even where its
// last row has the Id and order of the last one seen before.
TEST_F(MirrorTest, ADatabaseThatWasGoneIsAnotherWhenItComesBackInTheSameFile) {
  const fs::path db = sim_->notifications().file();
  tick(kMirrorSilent);
  post({"before 1"});
  post({"before 2"});
  tick(kMirrorSilent);
  ASSERT_EQ(new_titles().size(), 2u);
  // The highest Id seen so far decides how many toasts the emptied file gets back. With a highest
  // Id of 2 it returns holding "again 0" and "again 1", so Id and order alone cannot tell the new
  // last row from the old.
  std::int64_t rows = 0;
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "select max(Id) from Notification", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    rows = sqlite3_column_int64(st, 0);
    // sqlite3_close refuses to close a connection that still has an open statement, so the
    // statement goes first.
    sqlite3_finalize(st);
    sqlite3_close(h);
  }
  // A returning database with more toasts than one pass sends could be taken for a long history,
  // and then nothing would be shown.
  ASSERT_LE(rows, notifmirror::kToastsPerPass);
  // The same file, kept under a second name while the database's own is gone.
  const fs::path kept = root_.path() / "kept.db";
  // A hard link keeps the file, and so its number, alive after the first name is removed. The
  // reuse of a number that a file system may or may not make happens here on every run.
  fs::create_hard_link(db, kept);
  ASSERT_TRUE(sim_->notifications().set_state("missing").ok());
  // This pass is what tells the mirror that the database was gone. Without it there would be
  // nothing to notice: same path, same file number, same last row.
  tick(kMirrorSilent);
  EXPECT_EQ(status_.get(), "no_db");
  // It comes back emptied and numbered from 1 again, as far as the rows seen before.
  std::vector<std::string> again;
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(kept.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "delete from Notification", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    sim::SimNotifications made(kept);
    for (std::int64_t i = 0; i < rows; ++i) {
      again.push_back("again " + std::to_string(i));
      ASSERT_TRUE(made.post_toast(kChat, toast({again.back()})).ok());
    }
  }
  // The block above has closed both users of the file before it is moved back under the name the
  // mirror opens.
  fs::rename(kept, db);
  tick(kMirrorSilent, 2);
  EXPECT_EQ(new_titles(), again);
  EXPECT_EQ(status_.get(), "ok");
}

// Windows writes as it likes: orders out of step with the Ids, rows taken away, a table emptied
// and numbered from 1 again. The toasts chosen are those past the highest order seen, oldest
// first, and the pass after each such write works through the rows that came since the last
// pass, not the history.
TEST_F(MirrorTest, APassReadsTheRowsSinceTheLastAndPicksTheToastsByTheirOrder) {
  api_ = Faulty::api();
  const fs::path file = sim_->notifications().file();
  // Opens its own connection for each write, as another process would. sqlite3_exec runs several
  // statements separated by semicolons, which the emptying cases rely on.
  const auto windows = [&](const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h) << ": " << sql;
    sqlite3_close(h);
  };
  // Gives -1 only when a call fails; on an empty table max() is null, which reads as 0. Finalizing
  // a null statement does nothing, so the clean-up also fits a failed prepare.
  const auto highest = [&] {
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    long long order = -1;
    if (sqlite3_open(file.c_str(), &h) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "select max(\"Order\") from Notification", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      order = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return order;
  };
  // Looks up the app's row on each insert. That row has to exist already, which is why one toast
  // is posted through the simulator before the bulk insert.
  const std::string handler = "(select RecordId from NotificationHandler where PrimaryId='" + std::string(kChat) + "')";
  // Lets a case choose the order while SQLite chooses the Id, so the two can run against each
  // other. The title lands in a quoted SQL string and must hold no apostrophe.
  const auto add = [&](long long order, const std::string& title) {
    windows("insert into Notification (HandlerId, Type, Payload, \"Order\") values (" + handler + ", 'toast', '" +
            toast({title}) + "', " + std::to_string(order) + ")");
  };
  constexpr int kHistory = 2000;  // one in eight a badge
  post({"history"});
  // The recursion starts at 2 and goes on while i<=2000, so it yields 2 to 2001: 2000 rows. With
  // the toast posted before them the orders run from 1 to 2001, and the first case gets 2001 as
  // the highest.
  windows("with recursive k(i) as (select 2 union all select i+1 from k where i<=" + std::to_string(kHistory) +
          ") insert into Notification (HandlerId, Type, Payload, \"Order\") select " + handler +
          ", case when i%8=0 then 'badge' else 'toast' end, '" + toast({"history"}) + "', i from k");
  tick(kMirror);

  std::vector<std::string> fourteen;
  for (int i = 1; i <= 14; ++i) fourteen.push_back("o" + std::to_string(i));
  struct Case {
    const char* what;
    std::function<void(long long)> write;  // given the highest order seen
    std::vector<std::string> shown;
  } cases[] = {
      {"orders out of step with the Ids, one at the count",
       [&](long long last) {
         // With 2001 as the highest, the rows are written as 2004, 2002, 2001 and 2003. The row at
         // 2001 is not past the count and stays unseen; the others come out as 2002, 2003, 2004.
         add(last + 3, "third");
         add(last + 1, "first");
         add(last, "at the count");
         add(last + 2, "second");
       },
       {"first", "second", "third"}},
      {"more than a pass's worth, the highest orders written first",
       [&](long long last) {
         // o13 and o14 get the lowest Ids of the fourteen. The first pass must still send o1 to
         // o12 and the second the other two; choosing twelve by Id would send o13 and o14 too
         // early.
         add(last + 13, "o13");
         add(last + 14, "o14");
         for (int i = 1; i <= 12; ++i) add(last + i, "o" + std::to_string(i));
       },
       fourteen},
      {"a row of the history taken away",
       [&](long long) {
         windows("delete from Notification where Id=(select min(Id) from Notification)");
         post({"after"});
       },
       {"after"}},
      {"the newest row taken away, its order given again",
       [&](long long) {
         // With N as the highest order, row N goes, a pass looks at what is left, and the next
         // toast gets N again. It must be shown although N was counted before.
         windows("delete from Notification where Id=(select max(Id) from Notification)");
         tick(kMirror);
         post({"after"});
       },
       {"after"}},
      {"emptied, its Ids numbered from 1 again and its orders going on",
       [&](long long last) {
         // sqlite_sequence is where SQLite keeps the last Id of an autoincrement table. Clearing
         // its row makes Ids start at 1 again, while the orders chosen below go on from the last.
         windows("delete from Notification; delete from sqlite_sequence where name='Notification'");
         add(last + 1, "on 1");
         add(last + 2, "on 2");
       },
       {"on 1", "on 2"}},
      {"emptied, its Ids and orders numbered from 1 again",
       [&](long long) {
         windows("delete from Notification; delete from sqlite_sequence where name='Notification'");
         for (int i = 0; i < 3; ++i) post({"anew " + std::to_string(i)});
       },
       {"anew 0", "anew 1", "anew 2"}},
  };
  for (const auto& c : cases) {
    // highest() is evaluated before the write starts, so each case gets the order as it stood
    // after the last pass.
    c.write(highest());
    tick(kMirror, 2);
    EXPECT_EQ(new_titles(), c.shown) << c.what;
    post({"next"});
    // Reset here so that only the pass that shows "next" is measured.
    Faulty::vm_steps = 0;
    tick(kMirror);
    EXPECT_EQ(new_titles(), std::vector<std::string>{"next"}) << c.what;
    // Walking a table costs at least one step for each row, and until the emptying cases it holds
    // more than 2000 rows, so a count below 2000 rules out a full scan.
    EXPECT_LT(Faulty::vm_steps, kHistory) << c.what << ": the pass after it works through the history";
  }
}

TEST_F(MirrorTest, BannersAreSilencedOnlyWhileTheMirrorReadsTheDatabase) {
  tick(kMirrorSilent);
  EXPECT_EQ(banner("MSEdge"), "1") << "the baseline pass leaves the banners";
  tick(kMirrorSilent);
  EXPECT_EQ(banner("MSEdge"), "0");

  struct Case {
    const char* why;
    std::function<void()> make, undo;
  } cases[] = {
      {"locked", [&] { ASSERT_TRUE(sim_->notifications().set_state("locked").ok()); },
       [&] { ASSERT_TRUE(sim_->notifications().set_state("ok").ok()); }},
      {"missing", [&] { ASSERT_TRUE(sim_->notifications().set_state("missing").ok()); },
       [&] { ASSERT_TRUE(sim_->notifications().set_state("ok").ok()); }},
      {"silence off", [] {}, [] {}},
  };
  for (const auto& c : cases) {
    c.make();
    // This case needs no fault in the database: it is made by passing settings without silencing,
    // so its make and undo are empty.
    tick(std::string(c.why) == "silence off" ? kMirror : kMirrorSilent);
    EXPECT_EQ(banner("MSEdge"), "1") << c.why;
    // The backup file must go once the values are back. If it stayed, a later restore would write
    // old values over what the user has chosen since.
    EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files())) << c.why;
    c.undo();
    // After a database fault the first pass may only take its bearings, so the banners are checked
    // after the second.
    tick(kMirrorSilent, 2);
    EXPECT_EQ(banner("MSEdge"), "0") << c.why;
  }

  tick(kOff);
  EXPECT_EQ(banner("MSEdge"), "1");
  tick(kMirrorSilent, 2);
  EXPECT_EQ(banner("MSEdge"), "0");
  mirror_->stop();
  EXPECT_EQ(banner("MSEdge"), "1") << "the mirror's end restores";
  // This app must end with no ShowBanner value at all, not with a 1 put there by the restore.
  EXPECT_EQ(banner("Contoso.ChatDesk_x1y2z3!ChatDesk"), "absent");
}

TEST_F(MirrorTest, BannersAreSilencedOnlyWhileTheIslandCanShowTheToasts) {
  // Three passes go well beyond the baseline, so the banners stay on because of the missing island
  // and not because it is too early.
  tick(kNoIsland, 3);
  EXPECT_EQ(banner("MSEdge"), "1") << "no island from the start";
  EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files()));
  // One pass is enough here: the passes without an island read the database and took the baseline.
  tick(kMirrorSilent);
  ASSERT_EQ(banner("MSEdge"), "0");
  const auto backup = [&] { return base::read_file(*notifmirror::banner_backup_path(sim_->files())).value_or("(none)"); };
  const std::string originals = backup();
  // The backup holds one line for each app: its name, a tab and the value found before silencing.
  ASSERT_NE(originals.find("MSEdge\t1\n"), std::string::npos) << originals;

  struct Case {
    const char* why;
    MirrorSettings settings;
    std::function<void()> away, back;
  } cases[] = {
      {"the island switched off", kNoIsland, [] {}, [] {}},
      {"the island window gone", kMirrorSilent, [&] { isla::close_isla_window(*sh_); },
       [&] { ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok()); }},
  };
  for (const auto& c : cases) {
    c.away();
    tick(c.settings, 2);
    EXPECT_EQ(banner("MSEdge"), "1") << c.why;
    EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files())) << c.why;
    c.back();
    tick(kMirrorSilent);
    EXPECT_EQ(banner("MSEdge"), "0") << c.why;
    // Silencing again must record the restored values. If it read them while they were still 0,
    // the backup would say 0 and the user's 1 would be lost for good.
    EXPECT_EQ(backup(), originals) << c.why << ": the user's values on record, never our zeros";
  }
  mirror_->stop();
  EXPECT_EQ(banner("MSEdge"), "1");
  // This app still reads 0 after the restore, so stopping puts back what was recorded rather than
  // switching every banner on.
  EXPECT_EQ(banner("Microsoft.Paint_8wekyb3d8bbwe!App"), "0");
}

TEST_F(MirrorTest, WhileOffABackupLeftBehindIsRestored) {
  // Called directly, without the mirror, this leaves the registry as a run that ended before
  // restoring would. The mirror has only the backup file to go by.
  notifmirror::silence_notif_banners(*sim_);
  ASSERT_EQ(banner("MSEdge"), "0");
  tick(kOff);
  EXPECT_EQ(banner("MSEdge"), "1");
}

// The thread as the island starts it, on a clock the test moves.
TEST_F(MirrorTest, WhileOffTheThreadWaitsForTheSettingAndCountsFromTheMomentItComes) {
  base::ManualClock clock;
  notifmirror::silence_notif_banners(*sim_);
  ASSERT_EQ(banner("MSEdge"), "0");
  // One failed write keeps the backup alive past the first restore, which forces the thread
  // through a second round while off.
  ASSERT_TRUE(sim_->fail_next("registry_write").ok()) << "the first restore leaves one value in the backup";
  auto thread = base::Thread::start("isla-mirror", [&](std::stop_token stop) {
    notifmirror::notif_mirror_thread(*sh_, *sim_, clock, stop);
  });
  ASSERT_TRUE(thread.ok()) << thread.error();
  // Parked means waiting on the shared state with nobody asleep on the clock. Both are needed to
  // tell waiting for a setting from waiting for time.
  const auto parked = [&] { return state_->waiting() == 1 && clock.sleepers() == 0; };
  ASSERT_TRUE(sh_->run_until([&] { return clock.sleepers() == 1; }));
  clock.advance(2s);
  // Waits for either outcome, so a wrong one fails at the next check rather than by running out of
  // time. sleeps() > 1 makes sure that this is the second sleep and not the first one still being
  // counted.
  ASSERT_TRUE(sh_->run_until([&] { return parked() || (clock.sleeps() > 1 && clock.sleepers() == 1); }));
  EXPECT_FALSE(parked()) << "with a backup left it looks again in 2 s";
  EXPECT_TRUE(notifmirror::banner_backup_exists(sim_->files()));
  clock.advance(2s);
  ASSERT_TRUE(sh_->run_until([&] { return parked() || clock.sleeps() > 2; }));
  EXPECT_TRUE(parked()) << "off with the banners back, it waits for the setting, not for the clock";
  EXPECT_EQ(banner("MSEdge"), "1");
  EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files()));
  EXPECT_EQ(notifmirror::notif_status(*sh_), "off");

  post({"before"});
  state_->lock()->config.notif_mirror = true;
  // The clock is not moved, so only the changed setting can wake the thread. Waiting until it
  // sleeps again also ensures that the baseline, with "before" in it, is complete before "after"
  // is posted.
  ASSERT_TRUE(sh_->run_until([&] { return notifmirror::notif_status(*sh_) == "ok" && clock.sleepers() == 1; }))
      << "switched on, it takes its count at once";
  post({"after"});
  // Taken before the clock moves; otherwise the sleeper already there would satisfy the wait
  // before the pass had run.
  const auto sleeps = clock.sleeps();
  clock.advance(2s);
  ASSERT_TRUE(sh_->run_until([&] { return clock.sleeps() > sleeps && clock.sleepers() == 1; })) << "a pass, then asleep";
  EXPECT_EQ(new_titles(), std::vector<std::string>{"after"});

  // The thread is asleep on the clock now, so unlike switching on, switching off is noticed only
  // once the two seconds have passed.
  state_->lock()->config.notif_mirror = false;
  clock.advance(2s);
  ASSERT_TRUE(sh_->run_until(parked));
  EXPECT_EQ(notifmirror::notif_status(*sh_), "off");
}

TEST_F(MirrorTest, WithoutTheLibraryTheStatusIsNoDbAndTheCommandsAnswer) {
  EXPECT_EQ(*call("main", "notif_status"), "off") << "before the mirror's first pass";
  ASSERT_TRUE(sim_->fail_next("load_library").ok());
  EXPECT_FALSE(notifmirror::load_sqlite_api(sim_->libraries()));
  // The commands read the status registered with the shell, so this mirror writes to that one and
  // not to the fixture's status_.
  auto status = notifmirror::register_mirror_status(*sh_);
  // A null table stands for the library that did not load. Each enabled pass then reports "no_db",
  // while off still reports "off".
  notifmirror::Mirror missing(*sh_, *sim_, nullptr, *status);
  missing.tick(kMirror);
  EXPECT_EQ(*call("main", "notif_status"), "no_db");
  missing.tick(kOff);
  EXPECT_EQ(*call("main", "notif_status"), "off");
  const auto detail = call("main", "notif_detail");
  ASSERT_TRUE(detail.ok());
  EXPECT_EQ(detail->get<std::string>(), fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
