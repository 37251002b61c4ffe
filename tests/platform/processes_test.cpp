/*
 * Exercises the sim's process layer from both sides: real Unix programs run through pipes with
 * timeouts and working folders, and Windows programs that are answered inside the sim. Tests on
 * SimTest get a fresh sim each and check effects through its journal, its process list and its
 * windows as well as through the returned output. The lookup test calls find_program directly,
 * with the search path passed in, and needs no sim.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/sim/process_runner.h"
#include "platform/sim/sim_processes.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using sim_test::SimTest;
namespace fs = std::filesystem;

RunRequest request(std::vector<std::string> argv) {
  RunRequest r;
  r.argv = std::move(argv);
  return r;
}

TEST_F(SimTest, RealProgramsRunWithTheirOutputCaptured) {
  auto& p = sim_->processes();
  auto req = request({"cat"});
  // More than a pipe holds (64 KiB by default on Linux), so cat stalls on its output unless the
  // runner reads while it still writes; feeding all the input first would deadlock.
  req.stdin_data = std::string(300000, 'x');
  auto cat = p.run(req);
  ASSERT_TRUE(cat.ok()) << cat.error();
  EXPECT_EQ(cat->exit_code, 0);
  EXPECT_EQ(cat->out.size(), 300000u) << "input fed while output is drained";

  // Both pipes filled well past their buffers at once.
  auto both = p.run(request({"sh", "-c", "head -c 200000 /dev/zero; head -c 200000 /dev/zero >&2; exit 3"}));
  ASSERT_TRUE(both.ok()) << both.error();
  // The result is ok although the exit code is 3: ok() tells that the program ran, not that it
  // succeeded.
  EXPECT_EQ(both->exit_code, 3);
  EXPECT_EQ(both->out.size(), 200000u);
  EXPECT_EQ(both->err.size(), 200000u);

  auto cwd = request({"pwd"});
  cwd.cwd = dir_.path();
  EXPECT_EQ(p.run(cwd)->out, dir_.path().string() + "\n");
  // From here on nothing can be started: a missing folder, an unknown program, an empty argv. Each
  // comes back as an error, not as an exit code.
  cwd.cwd = dir_.path() / "missing";
  EXPECT_FALSE(p.run(cwd).ok());
  EXPECT_FALSE(p.run(request({"no-such-program-here"})).ok());
  EXPECT_FALSE(p.run(request({})).ok());

  // The journal also holds the other runs of this test, so the entry is matched on both argv and
  // cwd; the pwd with the missing folder has another cwd and cannot match.
  bool journalled = false;
  for (const auto& r : sim_->journal())
    journalled |= r.op == "run" && r.args["argv"] == base::Json{"pwd"} && r.args["cwd"] == dir_.path().string();
  EXPECT_TRUE(journalled);
}

TEST_F(SimTest, TimeoutKillsTheWholeChild) {
  // Both sleeps inherit the shell's stdout. If only the shell were killed, they would keep the
  // pipe open and a reader waiting for its end could hang for 30 seconds, which the 5 second limit
  // below would catch.
  auto req = request({"sh", "-c", "sleep 30 & sleep 30; echo never"});
  req.timeout_ms = 200;
  const auto start = std::chrono::steady_clock::now();
  auto out = sim_->processes().run(req);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_TRUE(out->timed_out);
  EXPECT_EQ(out->out, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  auto piped = request({"sh", "-c", "echo started; sleep 30"});
  piped.timeout_ms = 200;
  auto child = sim_->processes().start_piped(piped);
  ASSERT_TRUE(child.ok()) << child.error();
  EXPECT_EQ((*child)->read_stdout(), "started\n");
  // The child stays silent after its first line, so this read ends only when the 200 ms timeout
  // kills it; nullopt marks the end of the stream.
  EXPECT_EQ((*child)->read_stdout(), std::nullopt);
  // The shell's convention for death by signal: 128 plus the signal number, here SIGKILL, so 137.
  EXPECT_EQ((*child)->wait(), 128 + 9);
}

TEST(ProgramLookup, OnlyAbsolutePathEntriesCount) {
  test_support::TempDir dir;
  const fs::path tool = dir.path() / "qbtool";
  std::ofstream(tool) << "#!/bin/sh\necho hi\n";
  ::chmod(tool.c_str(), 0755);
  // The current folder belongs to the whole process, so it is put back before the temporary one
  // goes. The checks in between are EXPECT, not ASSERT, because an early return would skip that
  // step.
  const auto old_cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_FALSE(sim::find_program("qbtool", ":/nonexistent").has_value()) << "an empty entry is not the current folder";
  EXPECT_FALSE(sim::find_program("qbtool", ".:/nonexistent").has_value());
  // A relative path with a slash is refused too, although the file is right there in the current
  // folder.
  EXPECT_FALSE(sim::find_program("./qbtool", "/usr/bin").has_value());
  fs::current_path(old_cwd);
  // The empty entry in the middle is passed over and the search goes on to the third one.
  EXPECT_EQ(sim::find_program("qbtool", "/nonexistent::" + dir.path().string()), tool);
  // A trailing .exe is dropped for the search, so qbtool.exe finds qbtool; below, an absolute path
  // needs no search path.
  EXPECT_EQ(sim::find_program("qbtool.exe", dir.path().string()), tool);
  EXPECT_EQ(sim::find_program(tool.string(), ""), tool);
}

TEST_F(SimTest, WindowsProgramsAreAnsweredAndRecorded) {
  auto& p = sim_->processes();
  // The folder and .exe are cut and the rest is lowercased: PowerShell.EXE gives powershell. An
  // empty result means the sim has no answer of its own for the program.
  EXPECT_EQ(sim::windows_program("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\PowerShell.EXE"), "powershell");
  EXPECT_EQ(sim::windows_program("ffmpeg.exe"), "");

  // Without a responder the program still succeeds, with empty output.
  auto ps = p.run(request({"powershell.exe", "-NoProfile", "-Command", "Get-Date"}));
  ASSERT_TRUE(ps.ok());
  EXPECT_EQ(ps->exit_code, 0);
  EXPECT_EQ(ps->out, "");

  // The name is matched without regard to case, and the reply is built from the last argument: 50
  // gives brillo 50.
  ASSERT_TRUE(sim_->set_responder("PowerShell", [](const RunRequest& r) {
    return RunOutput{0, "brillo " + r.argv.back() + "\r\n", "", false};
  }).ok());
  EXPECT_EQ(p.run(request({"powershell", "-Command", "50"}))->out, "brillo 50\r\n");
  EXPECT_FALSE(sim_->set_responder("ffmpeg", nullptr).ok());

  // The same responder serves a piped child: its whole output comes in one read, then the stream
  // ends.
  auto piped = p.start_piped(request({"powershell", "-Command", "7"}));
  ASSERT_TRUE(piped.ok());
  EXPECT_EQ((*piped)->read_stdout(), "brillo 7\r\n");
  EXPECT_EQ((*piped)->read_stdout(), std::nullopt);
  EXPECT_EQ((*piped)->wait(), 0);

  auto pid = p.spawn_detached({"explorer.exe", "/select,C:\\Users\\alex\\Desktop\\Notas.txt"});
  ASSERT_TRUE(pid.ok());
  int explorer_starts = 0;
  for (const auto& r : sim_->journal())
    if (r.op == "spawn_detached" && r.args["argv"][0] == "explorer.exe") ++explorer_starts;
  EXPECT_EQ(explorer_starts, 1);
  // A program that reads its own command line gets it as written; its run-time would read the
  // quotes away.
  const auto mark = sim_->journal().size();
  ASSERT_TRUE(p.spawn_detached_verbatim("explorer", "/select,\"C:\\Users\\alex\\Music\\\"", true).ok());
  const auto verbatim = sim_->journal(mark);
  ASSERT_FALSE(verbatim.empty());
  EXPECT_EQ(verbatim.back().args["commandLine"], "explorer /select,\"C:\\Users\\alex\\Music\\\"");
  // By the Windows quoting rules the first quote only opens a quoted part and vanishes, while the
  // backslash before the last one makes it literal. The split argument so ends in Music" and no
  // longer names the folder.
  EXPECT_EQ(verbatim.back().args["argv"], base::Json::array({"explorer", "/select,C:\\Users\\alex\\Music\""}));
  EXPECT_EQ(verbatim.back().args["noWindow"], true);

  ASSERT_TRUE(p.register_restart("--tray").ok());
  EXPECT_TRUE(sim_test::journal_has(*sim_, "register_restart"));
  sim_->set_command_line({"quillbeam", "--tray"});
  EXPECT_EQ(p.command_line(), (std::vector<std::string>{"quillbeam", "--tray"}));
  EXPECT_EQ(p.current_pid(), static_cast<Pid>(::getpid()));

  auto list = p.list();
  auto has = [&](const std::string& exe, Pid pid_) {
    return std::any_of(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.exe_name == exe && e.pid == pid_; });
  };
  EXPECT_TRUE(has("explorer.exe", 4120));
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const ProcessEntry& e) { return e.pid == static_cast<Pid>(::getpid()); }));
  EXPECT_EQ(p.image_path(4120), dir_.path() / "Windows/explorer.exe");

  // Ending a process closes its windows.
  ASSERT_TRUE(p.terminate(5312, 1));
  EXPECT_EQ(sim_->windows().find_window("Notepad", std::nullopt), 0u);
  // The test's own process is in the list, but ending it is refused.
  EXPECT_FALSE(p.terminate(::getpid(), 0));
}

}  // namespace
