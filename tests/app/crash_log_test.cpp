/*
 * Crashes real code and reads back the log file to check the records it leaves. A worker's
 * exception stays in the test process, where crash_a_worker installs the logging hook for one
 * thread and then removes it. Terminate and fatal signals end a process, so they run in forked
 * children that write to a folder the parent can read afterwards. The log folder is process-wide
 * state, which the fixture clears after each of its tests.
 */
#include "app/crash_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/file.h"
#include "base/thread.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Used with regex_match, so the text must be one whole record and nothing else. A dot does not
// match a newline here, so two records in a row fail; the final \n is the blank line that closes a
// record.
const std::regex kRecord(R"(\[\d+\] v0\.9\.0 thread 'worker' failed: .*boom\n(  \d+: .+\n)+\n)");

void crash_a_worker() {
  base::set_crash_hook(&app::log_panic);
  auto t = base::Thread::start("worker", [](std::stop_token) { throw std::runtime_error("boom"); });
  ASSERT_TRUE(t.ok());
  // The exception must come back as a failed join, not end the process. Joining first also means
  // the worker is done with the hook before it is cleared.
  EXPECT_FALSE(t->join());
  base::set_crash_hook(nullptr);
}

// Leaves no log folder behind for the tests that follow.
class CrashLog : public ::testing::Test {
 protected:
  void TearDown() override { app::set_error_log_folder(std::nullopt); }
};

}  // namespace

TEST(CrashLogRecord, Framing) {
  EXPECT_EQ(app::format_panic_record(42, "boom at x.cpp:1:2", "  0: a\n  1: b\n"), "[42] v0.9.0 boom at x.cpp:1:2\n  0: a\n  1: b\n\n");
  // Frames that lack a final newline are given one, so both cases end in the same blank line; a
  // newline inside the message is kept as it is.
  EXPECT_EQ(app::format_panic_record(0, "multi\nline", "  0: a"), "[0] v0.9.0 multi\nline\n  0: a\n\n");
}

TEST_F(CrashLog, AWorkerCrashAppendsOneRecordAndKeepsWhatWasThere) {
  test_support::TempDir dir;
  app::set_error_log_folder(dir.path());
  const auto log = dir.path() / "errores.log";
  ASSERT_TRUE(base::write_file_atomic(log, "[1] v0.9.0 earlier\n  0: x\n\n").ok());
  crash_a_worker();
  crash_a_worker();
  const std::string text = *base::read_file(log);
  // rfind with position 0 looks at the start alone, so this is a "starts with" check.
  ASSERT_EQ(text.rfind("[1] v0.9.0 earlier\n  0: x\n\n", 0), 0u);
  const std::string added = text.substr(std::string("[1] v0.9.0 earlier\n  0: x\n\n").size());
  // Finds the blank line between the two new records. If the first is 100 characters long, its
  // last two newlines sit at 98 and 99, so second is 98 and second + 2 splits exactly at 100,
  // giving each half its own closing newlines.
  const auto second = added.find("\n\n[");
  ASSERT_NE(second, std::string::npos) << added;
  EXPECT_TRUE(std::regex_match(added.substr(0, second + 2), kRecord)) << added;
  EXPECT_TRUE(std::regex_match(added.substr(second + 2), kRecord)) << added;
}

TEST_F(CrashLog, TheFolderIsMadeWhenMissingAndWithoutOneOnlyStandardErrorIsWritten) {
  test_support::TempDir dir;
  const auto folder = dir.path() / "com.corvantix.tovask";
  app::set_error_log_folder(folder);
  crash_a_worker();
  EXPECT_TRUE(std::regex_match(*base::read_file(app::error_log_path(folder)), kRecord));

  app::set_error_log_folder(std::nullopt);
  crash_a_worker();  // only standard error; nothing breaks
  // The earlier file must still match as a single record, which a second one appended by the last
  // crash would break.
  EXPECT_TRUE(std::regex_match(*base::read_file(app::error_log_path(folder)), kRecord));
}

namespace {

// The names of the files in `folder`.
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
  return out;
}

// A log far past any size a log might be cut at.
const std::string kLongLog = std::string(3u << 20, 'x') + "\n\n";

}  // namespace

TEST_F(CrashLog, ALongLogIsOnlyEverAppendedTo) {
  test_support::TempDir dir;
  app::set_error_log_folder(dir.path());
  const auto log = app::error_log_path(dir.path());
  ASSERT_TRUE(base::write_file_atomic(log, kLongLog).ok());
  crash_a_worker();
  const std::string text = *base::read_file(log);
  ASSERT_EQ(text.rfind(kLongLog, 0), 0u) << "what was there stays";
  EXPECT_TRUE(std::regex_match(text.substr(kLongLog.size()), kRecord));
  // Comparing the whole listing also catches a renamed or rotated copy beside the log.
  EXPECT_EQ(files_in(dir.path()), std::vector<fs::path>{"errores.log"}) << "nothing moved aside";
}

namespace {

// Ends only through a fault: the flag is never set.
volatile bool g_never = false;
// The volatile array makes each call use real stack space, and the volatile flag keeps the
// compiler from assuming that the recursion has no end.
int overflow_the_stack(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  if (g_never) return pad[0];
  // Reading pad after the call means the frame is still needed, so the call cannot be turned into
  // a loop that uses no stack.
  return overflow_the_stack(n + 1) + pad[0];
}

// glibc finds the double free while it holds the heap's lock (in a process that has had more
// than one thread), then aborts: a handler that allocates would wait for that lock for ever.
void abort_inside_the_allocator() {
  std::thread([] {}).join();
  // Calls through volatile pointers cannot be paired up and removed by the compiler, nor rejected
  // as an obvious double free.
  void* (*volatile alloc)(std::size_t) = &std::malloc;
  void (*volatile release)(void*) = &std::free;
  // Freed first, these seven blocks fill glibc's per-thread cache for the size, should it cache
  // blocks this large, so that twice goes back to the shared heap.
  void* tcache[7];
  for (auto& p : tcache) p = alloc(2000);
  void* twice = alloc(2000);
  // Allocated after twice so that twice is not meant to be the last block, which free would merge
  // into the unused end of the heap.
  void* guard = alloc(2000);
  for (auto* p : tcache) release(p);
  release(twice);
  release(twice);
  release(guard);
}

}  // namespace

TEST_F(CrashLog, TerminateAndFatalSignalsAreRecorded) {
  test_support::TempDir dir;
  const auto log = dir.path() / "errores.log";
  // Forks, installs the hooks in the child alone, runs crash there and returns the raw wait status
  // for the W* macros.
  auto in_child = [&dir](void (*crash)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A handler that hangs ends here instead of holding the test up.
      ::alarm(60);
      app::install_crash_hooks(dir.path());
      crash();
      // Reached when crash returns. It skips destructors, so the child does not delete the
      // temporary folder that the parent still reads, and its exit status 0 fails the checks
      // below.
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  };
  const int terminated = in_child([] { std::terminate(); });
  EXPECT_TRUE(WIFEXITED(terminated));
  EXPECT_EQ(WEXITSTATUS(terminated), 101);
  struct Fault {
    void (*crash)();
    int signal;
    const char* record;
  } faults[] = {
      {[] { std::raise(SIGSEGV); }, SIGSEGV, "] v0.9.0 thread 'main' received fatal signal 11 (Segmentation fault)\n  0: "},
      {[] {
         // This thread has no stack left when the fault arrives, so the record can be written only
         // by a handler that runs on a different stack.
         auto t = base::Thread::start("deep", [](std::stop_token) { overflow_the_stack(0); });
         (void)t->join();
       },
       SIGSEGV, "] v0.9.0 thread 'deep' received fatal signal 11 (Segmentation fault)\n  0: "},
      {&abort_inside_the_allocator, SIGABRT, "] v0.9.0 thread 'main' received fatal signal 6 (Aborted)\n  0: "},
  };
  for (const auto& f : faults) {
    const auto before = base::read_file(log).value_or("");
    const int status = in_child(f.crash);
    EXPECT_TRUE(WIFSIGNALED(status)) << f.record;
    // The child must still die of the original signal once the record is written, so the parent
    // sees the true cause.
    EXPECT_EQ(WTERMSIG(status), f.signal) << f.record;
    const std::string added = base::read_file(log).value_or("").substr(before.size());
    EXPECT_NE(added.find(f.record), std::string::npos) << added;
    EXPECT_EQ(added.substr(added.size() - 2), "\n\n") << added;
  }
  const std::string text = *base::read_file(log);
  EXPECT_NE(text.find("terminate called"), std::string::npos) << text;

  // A long log is appended to here too.
  ASSERT_TRUE(base::write_file_atomic(log, kLongLog).ok());
  EXPECT_EQ(WTERMSIG(in_child([] { std::raise(SIGSEGV); })), SIGSEGV);
  const std::string after = *base::read_file(log);
  ASSERT_EQ(after.rfind(kLongLog, 0), 0u);
  // The new record's bracket directly follows the old bytes, with nothing put between them.
  EXPECT_EQ(after.substr(kLongLog.size(), 1), "[");
  EXPECT_NE(after.find("] v0.9.0 thread 'main' received fatal signal 11", kLongLog.size()), std::string::npos);
  EXPECT_EQ(files_in(dir.path()), std::vector<fs::path>{"errores.log"});
}
