/*
 * Checks how two sims in separate processes meet through one shared directory: named mutexes are
 * seen by both, and a window call on the other's window goes over a socket named after its pid.
 * The first test runs a helper as the first copy, finds and shows its window, then kills it and
 * checks that its traces are gone. The second stands in for a peer that never replies and measures
 * how long a search waits for it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

#include "platform/sim/process_runner.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
namespace fs = std::filesystem;

const char* kTitle = "Quillbeam principal";
const char* kMutex = "Local\\QuillbeamPeerTest";

// The first copy runs in another process; this one is the second copy.
TEST(Peers, SecondCopyFindsAndShowsTheFirstOnesWindow) {
  test_support::TempDir dir;
  sim::ProcessRunner runner;
  RunRequest req;
  req.argv = {SIM_PEER_HELPER, dir.path().string(), kMutex, kTitle};
  auto first = runner.start_piped(SIM_PEER_HELPER, req);
  ASSERT_TRUE(first.ok()) << first.error();
  std::string line;
  // A pipe may deliver the line in pieces, so they are joined until the newline arrives. An empty
  // optional means the helper ended first.
  while (line.find('\n') == std::string::npos) {
    auto part = (*first)->read_stdout();
    ASSERT_TRUE(part.has_value()) << "helper ended: " << (*first)->read_stderr().value_or("");
    line += *part;
  }
  ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
  // The handle follows the six characters of "ready ".
  const Hwnd helper_hwnd = std::stoull(line.substr(6));

  auto sim = sim_test::make_sim(dir.path());
  ASSERT_TRUE(sim);
  auto guard = sim->sync().create_mutex(kMutex);
  ASSERT_TRUE(guard.handle);
  EXPECT_TRUE(guard.already_exists);

  auto& w = sim->windows();
  const Hwnd h = w.find_window(std::nullopt, kTitle);
  ASSERT_EQ(h, helper_hwnd);
  EXPECT_EQ(h >> 32, (*first)->pid()) << "the peer's pid is in the handle";
  EXPECT_EQ(w.get_window_text(h), kTitle);
  EXPECT_TRUE(w.is_iconic(h));
  EXPECT_FALSE(w.is_window_visible(h));

  // show_window returns whether the window was visible before: false for the hidden window, then
  // true because this call showed it.
  EXPECT_FALSE(w.show_window(h, ShowCmd::kShow));
  EXPECT_TRUE(w.show_window(h, ShowCmd::kRestore));
  EXPECT_FALSE(w.is_iconic(h));
  EXPECT_TRUE(w.is_window_visible(h));
  EXPECT_TRUE(w.set_foreground_window(h)) << "a just-started process may hand the foreground over";

  // The first copy dies without cleaning up: its lock goes, its socket is stale.
  (*first)->kill();
  (*first)->wait();
  EXPECT_TRUE(sim->sync().create_mutex(kMutex).already_exists) << "our own handle still holds it";
  // The mutex lives as long as any handle to it, so ours has to go before the next create can find
  // the name free.
  guard.handle.reset();
  EXPECT_FALSE(sim->sync().create_mutex(kMutex).already_exists);
  EXPECT_EQ(w.find_window(std::nullopt, kTitle), 0u);
  EXPECT_FALSE(fs::exists(dir.path() / ".sim" / "peers" / (std::to_string((*first)->pid()) + ".sock")));
  EXPECT_FALSE(w.is_window_visible(h));
}

// A peer that accepts but never answers costs about a second, not a hang.
TEST(Peers, SilentPeerTimesOut) {
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path());
  ASSERT_TRUE(sim);
  // The parent's pid belongs to a running process other than this one, so the socket does not look
  // like one left by a dead peer.
  const fs::path path = dir.path() / ".sim" / "peers" / (std::to_string(::getppid()) + ".sock");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes connections to a listening socket even when nobody accepts them, so the
  // sim connects and then waits in vain.
  ASSERT_EQ(::listen(fd, 4), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim->windows().find_window(std::nullopt, "nobody has this title"), 0u);
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound proves that the search really waited on this peer; without it, a sim that
  // ignored the socket would pass too.
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  // The pid goes in the upper 32 bits of the handle, which sends this call to the silent peer as
  // well.
  EXPECT_FALSE(sim->windows().show_window((static_cast<Hwnd>(::getppid()) << 32) | 0x100, ShowCmd::kShow));
  ::close(fd);
}

}  // namespace
