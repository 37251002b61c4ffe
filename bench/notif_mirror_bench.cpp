// The notification mirror's pass over a notification database in the sim's Windows schema (its
// tables and indexes as Windows makes them, none added) holding a history of 0, 10,000 or 100,000
// rows, one in eight of them a badge, the rest toasts of 20 applications: a quiet pass, when
// nothing new came, and a pass that finds one new toast and raises its alert (the toasts of the
// run stay, so the floor's database holds those alone). The island is there; silencing is off,
// its registry work being the same whatever the database holds. Targets: each pass over 100,000
// rows within 2x the same pass over an empty database, run side by side with it (the repetitions
// interleaved).
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "island_rig.h"
#include "notifmirror/mirror.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_notifications.h"

namespace {

namespace fs = std::filesystem;
constexpr notifmirror::MirrorSettings kSettings{true, false, true};
constexpr int kApps = 20;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "notif_mirror_bench: %s\n", why.c_str());
  std::exit(2);
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(std::string(sql) + ": " + sqlite3_errmsg(db));
}

std::string toast_xml(long long n) {
  return "<toast launch=\"action=open&amp;id=" + std::to_string(n) +
         "\"><visual><binding template=\"ToastGeneric\"><text>Message " + std::to_string(n) +
         "</text><text>Anna wrote: the figures for the quarter are in the shared folder, have a look "
         "before the meeting</text><text placement=\"attribution\">via ChatDesk</text></binding></visual>"
         "<actions><action content=\"Reply\" arguments=\"reply\"/></actions></toast>";
}

// Windows' writer: the rows a history holds, then a toast now and then, numbered as Windows
// numbers them. Writes without waiting for the disk, which only the writer's own commits feel.
class Writer {
 public:
  explicit Writer(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die("cannot open the database");
    exec(db_, "pragma synchronous=off");
    exec(db_, "begin");
    for (int a = 0; a < kApps; ++a) {
      const std::string sql = "insert into NotificationHandler (PrimaryId, CreatedTime) values ('Contoso.App" +
                              std::to_string(a) + "_x1y2z3!App" + std::to_string(a) + "', 0)";
      exec(db_, sql.c_str());
    }
    exec(db_, "commit");
    if (sqlite3_prepare_v2(db_,
                           "insert into Notification (HandlerId, Type, Payload, Tag, \"Group\", \"Order\", ExpiryTime, "
                           "ArrivalTime, DataVersion, PayloadType, BootId) values (?1, ?2, ?3, ?4, 'g', ?5, ?6, ?6, 1, "
                           "'xml', 1)",
                           -1, &insert_, nullptr) != SQLITE_OK)
      die(sqlite3_errmsg(db_));
  }
  ~Writer() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  void history(int rows) {
    exec(db_, "begin");
    for (int i = 0; i < rows; ++i) add(i % 8 == 7 ? "badge" : "toast");
    exec(db_, "commit");
  }
  void add(const char* type) {
    ++order_;
    const std::string xml = std::string(type) == "toast" ? toast_xml(order_) : "<badge value=\"3\"/>";
    const std::string tag = std::to_string(order_);
    sqlite3_bind_int64(insert_, 1, 1 + order_ % kApps);
    sqlite3_bind_text(insert_, 2, type, -1, SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 3, xml.data(), static_cast<int>(xml.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 4, tag.data(), static_cast<int>(tag.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 5, order_);
    sqlite3_bind_int64(insert_, 6, 133500000000000000LL + order_ * 10000000LL);
    if (sqlite3_step(insert_) != SQLITE_DONE) die(sqlite3_errmsg(db_));
    sqlite3_reset(insert_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  long long order_ = 0;
};

// A computer whose notification database holds `rows` rows of history, made once for the run
// for each benchmark.
struct Computer {
  std::unique_ptr<bench::IslandRig> rig;
  std::unique_ptr<Writer> writer;
  std::optional<notifmirror::LoadedSqlite> sqlite;
};

Computer& computer(const std::string& benchmark, int rows) {
  static std::map<std::pair<std::string, int>, Computer> made;
  auto it = made.find({benchmark, rows});
  if (it != made.end()) return it->second;
  Computer c;
  auto rig = bench::IslandRig::make(sim::default_scenario_json(), "notif-bench");
  if (!rig) die(rig.error());
  c.rig = std::move(*rig);
  auto& sim = c.rig->sim();
  if (auto made_db = sim.notifications().ensure(); !made_db) die(made_db.error());
  c.writer = std::make_unique<Writer>(sim.notifications().file());
  c.writer->history(rows);
  c.sqlite = notifmirror::load_sqlite_api(sim.libraries());
  if (!c.sqlite) die("no SQLite library");
  return made.emplace(std::pair(benchmark, rows), std::move(c)).first->second;
}

// A mirror that has taken its baseline and made one pass, as the thread has after its start.
std::unique_ptr<notifmirror::Mirror> started_mirror(Computer& c, notifmirror::MirrorStatus& status) {
  auto mirror = std::make_unique<notifmirror::Mirror>(c.rig->shell(), c.rig->sim(), &c.sqlite->api, status);
  mirror->tick(kSettings);
  mirror->tick(kSettings);
  if (status.get() != notifmirror::kStatusOk) die("the mirror cannot read the database: " + status.get());
  return mirror;
}

void BM_QuietPass(benchmark::State& st) {
  auto& c = computer("quiet", static_cast<int>(st.range(0)));
  notifmirror::MirrorStatus status;
  auto mirror = started_mirror(c, status);
  for (auto _ : st) mirror->tick(kSettings);
  mirror->stop();
}
BENCHMARK(BM_QuietPass)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PassWithAToast(benchmark::State& st) {
  auto& c = computer("toast", static_cast<int>(st.range(0)));
  notifmirror::MirrorStatus status;
  auto mirror = started_mirror(c, status);
  auto& shell = c.rig->shell();
  (void)shell.take_events();
  std::size_t alerts = 0;
  for (auto _ : st) {
    st.PauseTiming();
    c.writer->add("toast");
    st.ResumeTiming();
    mirror->tick(kSettings);
    st.PauseTiming();
    for (const auto& e : shell.take_events()) alerts += e.event == "isla:alert";
    st.ResumeTiming();
  }
  mirror->stop();
  if (alerts != static_cast<std::size_t>(st.iterations())) st.SkipWithError("a toast raised no alert");
}
BENCHMARK(BM_PassWithAToast)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the passes and of their floors take turns, so that a change of load falls
  // on both.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);  // a later flag of the caller's still wins
  return bench::run_with_targets(
      static_cast<int>(args.size()), args.data(),
      {{"BM_QuietPass/0", "quiet pass, empty database, the floor", 0},
       {"BM_QuietPass/10000", "quiet pass, 10,000 rows", 0},
       {"BM_QuietPass/100000", "quiet pass, 100,000 rows", 2, "BM_QuietPass/0"},
       {"BM_PassWithAToast/0", "pass with a new toast, empty database, the floor", 0},
       {"BM_PassWithAToast/10000", "pass with a new toast, 10,000 rows", 0},
       {"BM_PassWithAToast/100000", "pass with a new toast, 100,000 rows", 2, "BM_PassWithAToast/0"}});
}
