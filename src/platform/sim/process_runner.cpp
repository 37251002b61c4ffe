/*
 * Starts programs with posix_spawn and follows them in three ways: run feeds and drains the pipes
 * itself until the end, start_piped returns a RealChild with helper threads, and spawn_detached
 * keeps only a pid that reap collects later. The runner and its children share a LiveChildren
 * table, through which terminate and running reach them. Its lock may be held while a child's mu_
 * is taken, never the other way round. Each spawned program leads its own process group, so
 * kill_group also reaches the descendants that stay in it.
 */
#include "platform/sim/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <thread>

#include "base/thread.h"

extern char** environ;

namespace sim {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool executable(const fs::path& p) {
  struct stat st {};
  // access alone would accept a directory, whose execute bit means something else, so a regular
  // file is required too.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  // -1 marks the descriptor as closed, so a second call does nothing and cannot close a number
  // that has been reused.
  fd = -1;
}

// write() that turns a closed reader into EPIPE without raising SIGPIPE in this process.
ssize_t write_no_sigpipe(int fd, const char* data, std::size_t n) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  // SIGPIPE from a write goes to the calling thread, so blocking it here leaves it pending.
  // sigtimedwait with a zero time then takes it away; otherwise it would strike when the old mask
  // returns. errno is kept across these calls for the caller.
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  const ssize_t r = ::write(fd, data, n);
  const int e = errno;
  if (r < 0 && e == EPIPE) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = e;
  return r;
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // The shell's convention: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A plain record that closes nothing; whoever receives it must close the ends that are not -1.
struct Spawned {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;  // our ends
};

// kInherit shares this process's streams, kNull sends them to /dev/null, and kDetached does the
// same but in a new session.
enum class Streams { kPiped, kInherit, kNull, kDetached };

Streams streams_of(const platform::RunRequest& req) {
  // capture wins when discard is set as well.
  if (req.capture) return Streams::kPiped;
  return req.discard ? Streams::kNull : Streams::kInherit;
}

// argv must include the program's own name as its first element. exe is used as given, with no
// PATH search. On failure both ends of each pipe are closed again.
base::Result<Spawned> spawn(const fs::path& exe, const std::vector<std::string>& argv,
                            const std::optional<fs::path>& cwd, bool pipe_stdin, Streams streams) {
  int in_p[2] = {-1, -1}, out_p[2] = {-1, -1}, err_p[2] = {-1, -1};
  auto close_all = [&] {
    for (int* p : {in_p, out_p, err_p}) close_fd(p[0]), close_fd(p[1]);
  };
  // O_CLOEXEC leaves the child only the copies made by dup2. Any other program started meanwhile
  // would otherwise inherit a write end and keep the reader from seeing the end of the stream.
  if ((pipe_stdin && ::pipe2(in_p, O_CLOEXEC) != 0) ||
      (streams == Streams::kPiped && (::pipe2(out_p, O_CLOEXEC) != 0 || ::pipe2(err_p, O_CLOEXEC) != 0))) {
    close_all();
    return base::err(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&attr);
  // Without a pipe, and unless the streams are inherited, stdin is /dev/null: a child that reads
  // gets end of file at once.
  if (pipe_stdin)
    posix_spawn_file_actions_adddup2(&fa, in_p[0], 0);
  else if (streams != Streams::kInherit)
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (streams == Streams::kPiped) {
    posix_spawn_file_actions_adddup2(&fa, out_p[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_p[1], 2);
  } else if (streams == Streams::kDetached || streams == Streams::kNull) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // Carried out in the child, so this process keeps its own working directory.
  if (cwd) posix_spawn_file_actions_addchdir_np(&fa, cwd->c_str());
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals and the signal mask survive exec, so the child is given default actions and an
  // empty mask whatever this process or thread has set.
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A new session also makes the child leader of a new group, so in both branches the group id
  // equals the pid, as kill_group expects.
  if (streams == Streams::kDetached) {
    flags |= POSIX_SPAWN_SETSID;
  } else {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char*> args;
  // The signature asks for char*, but the strings are not modified; argv outlives the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    close_all();
    return base::err("cannot start " + exe.string() + ": " + std::strerror(rc));
  }
  Spawned s;
  s.pid = pid;
  s.in = in_p[1];
  s.out = out_p[0];
  s.err = err_p[0];
  // The child has its own copies by now. If the write ends stayed open here, reading the output
  // would never reach its end.
  close_fd(in_p[0]);
  close_fd(out_p[1]);
  close_fd(err_p[1]);
  return s;
}

// Waits for the child until the deadline (none: for ever); false when it is still running.
bool wait_child(pid_t pid, std::optional<Clock::time_point> deadline, int* status) {
  while (true) {
    // Without a deadline this blocks in waitpid; with one it asks every 5 ms or so, since waitpid
    // has no time-out.
    const pid_t r = ::waitpid(pid, status, deadline ? WNOHANG : 0);
    if (r == pid) return true;
    // An error such as ECHILD means there is nothing left to wait for: it counts as ended with
    // status 0, hence exit code 0.
    if (r < 0 && errno != EINTR) {
      *status = 0;
      return true;
    }
    if (r == 0) {
      if (Clock::now() >= *deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

void kill_group(pid_t pid) {
  // A negative pid addresses the whole group; the process alone is the fallback when that fails.
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

}  // namespace

std::optional<fs::path> find_program(const std::string& name, const std::string& path_env) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is not searched for, and only an absolute path is accepted.
  if (name.find('/') != std::string::npos) {
    const fs::path p(name);
    if (p.is_absolute() && executable(p)) return p;
    return std::nullopt;
  }
  std::vector<std::string> names{name};
  // "Tool.EXE" is tried as it stands and then as "Tool" in one directory before the next is looked
  // at. The length test keeps a bare ".exe" from becoming an empty name.
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") names.push_back(name.substr(0, name.size() - 4));
  }
  std::size_t start = 0;
  while (start <= path_env.size()) {
    const auto colon = path_env.find(':', start);
    const std::string entry = path_env.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Past the last entry start becomes size + 1, which ends the loop: "/bin:/usr/bin" is read at
    // 0 and 5, then start is 14. Empty and relative entries are skipped, so the working directory
    // is not searched through them.
    start = colon == std::string::npos ? path_env.size() + 1 : colon + 1;
    if (entry.empty() || entry.front() != '/') continue;
    for (const auto& n : names) {
      const fs::path p = fs::path(entry) / n;
      if (executable(p)) return p;
    }
  }
  return std::nullopt;
}

// Feeds stdin and drains both outputs in one poll loop. Handling them one after another could
// deadlock, with the child stuck on a full pipe while this side waits on a different one.
base::Result<platform::RunOutput> ProcessRunner::run(const fs::path& exe, const platform::RunRequest& req) {
  reap();
  const bool feed = req.stdin_data.has_value();
  QB_TRY(sp, spawn(exe, req.argv, req.cwd, feed, streams_of(req)));
  Spawned s = *sp;
  std::optional<Clock::time_point> deadline;
  // A time-out of 0 means no limit. The one deadline covers both the pipe loop and the wait for
  // the exit.
  if (req.timeout_ms) deadline = Clock::now() + std::chrono::milliseconds(req.timeout_ms);
  platform::RunOutput out;
  std::size_t fed = 0;
  // Even after POLLOUT, a blocking write of more than the pipe has room for would stall the loop
  // and miss the deadline.
  for (int fd : {s.in, s.out, s.err})
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Empty input has nothing to write, so stdin is closed now to give the child its end of file.
  if (feed && req.stdin_data->empty()) close_fd(s.in);

  // Runs until all pipes are closed, which can be later than the child's exit if a descendant
  // holds an output. With no pipes it goes straight to the wait.
  while (s.in >= 0 || s.out >= 0 || s.err >= 0) {
    pollfd p[3];
    int n = 0;
    if (s.out >= 0) p[n++] = {s.out, POLLIN, 0};
    if (s.err >= 0) p[n++] = {s.err, POLLIN, 0};
    if (s.in >= 0) p[n++] = {s.in, POLLOUT, 0};
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    const int r = ::poll(p, static_cast<nfds_t>(n), wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0 || r < 0) {
      out.timed_out = r == 0;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up counts as well: read then returns what is left in the pipe and, after that, 0.
      if (!p[i].revents) continue;
      if (p[i].fd == s.in) {
        const auto& data = *req.stdin_data;
        const ssize_t w = write_no_sigpipe(s.in, data.data() + fed, std::min<std::size_t>(data.size() - fed, 65536));
        if (w > 0) fed += static_cast<std::size_t>(w);
        // Closing tells the child that its input is complete. A child that stops reading early
        // makes the write fail, which ends only the feeding, not the run.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed == data.size()) close_fd(s.in);
        continue;
      }
      char buf[65536];
      const ssize_t got = ::read(p[i].fd, buf, sizeof buf);
      if (got > 0) {
        (p[i].fd == s.out ? out.out : out.err).append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(p[i].fd == s.out ? s.out : s.err);
      }
    }
  }
  int status = 0;
  // A child can close its outputs and go on running, so its exit is waited for under the same
  // deadline.
  if (!out.timed_out && !wait_child(s.pid, deadline, &status)) out.timed_out = true;
  if (out.timed_out) {
    kill_group(s.pid);
    // The wait needs no deadline after SIGKILL, and it keeps the child from staying a zombie.
    wait_child(s.pid, std::nullopt, &status);
    out.exit_code = -1;
  } else {
    out.exit_code = exit_code_of(status);
  }
  close_fd(s.in);
  close_fd(s.out);
  close_fd(s.err);
  return out;
}

namespace {

}  // namespace

// The children that can still be ended, by pid. end_with holds a bare pointer to its RealChild and
// is called under mu, so the entry must be erased before that object is destroyed.
struct LiveChildren {
  struct Entry {
    fs::path exe;
    std::function<void(int)> end_with;  // TerminateProcess with that exit code
  };
  std::mutex mu;
  std::map<pid_t, Entry> children;
};

namespace {

// A running child whose stdout the caller reads directly while threads feed stdin, drain stderr
// and watch the time limit. mu_ guards the state they share; wait_mu_ lets one caller at a time
// collect the exit status.
class RealChild final : public platform::ChildProcess {
 public:
  RealChild(Spawned s, std::optional<std::string> stdin_data, std::uint32_t timeout_ms,
            std::shared_ptr<LiveChildren> live, const fs::path& exe)
      : s_(s), live_(std::move(live)) {
    {
      std::lock_guard l(live_->mu);
      live_->children[s_.pid] = {exe, [this](int code) { end_with(code); }};
    }
    if (s_.in >= 0) {
      // Fed from a thread of its own, so that a child slow to read does not hold up the caller.
      // Closing the pipe at the end, or after a failed write, gives the child its end of file.
      auto t = base::Thread::start("sim-child-in", [this, data = std::move(stdin_data)](std::stop_token) {
        std::size_t off = 0;
        const std::string& d = *data;
        while (off < d.size()) {
          const ssize_t w = write_no_sigpipe(s_.in, d.data() + off, d.size() - off);
          if (w > 0) off += static_cast<std::size_t>(w);
          else if (errno != EINTR) break;
        }
        std::lock_guard l(mu_);
        close_fd(s_.in);
      });
      if (t) writer_ = std::move(*t);
    }
    if (s_.err >= 0) {
      // Drained all the time, because a child blocked on a full stderr pipe would also stop
      // writing the stdout its caller is reading. The read happens outside the lock, so others are
      // not held up by it.
      auto t = base::Thread::start("sim-child-err", [this](std::stop_token) {
        char buf[65536];
        while (true) {
          const ssize_t got = ::read(s_.err, buf, sizeof buf);
          if (got < 0 && errno == EINTR) continue;
          std::lock_guard l(mu_);
          if (got <= 0) {
            err_done_ = true;
            cv_.notify_all();
            return;
          }
          err_.emplace_back(buf, static_cast<std::size_t>(got));
          cv_.notify_all();
        }
      });
      // With no thread to fill the queue, read_stderr must report the end at once or it would wait
      // for ever.
      if (t) drainer_ = std::move(*t);
      else err_done_ = true;
    } else {
      err_done_ = true;
    }
    if (timeout_ms) {
      auto t = base::Thread::start("sim-child-timer", [this, timeout_ms](std::stop_token) {
        std::unique_lock l(mu_);
        // Sleeps until the child is reaped or the object is closing, and kills only if neither
        // happened in time. The lock is held at that point, so reaped_ cannot change before the
        // kill.
        if (!cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return reaped_ || closing_; })) kill_group(s_.pid);
      });
      if (t) timer_ = std::move(*t);
    }
  }

  ~RealChild() override {
    {
      // Comes first, so that terminate cannot find a child that is going away; taking the lock
      // also waits for a call already in progress.
      std::lock_guard l(live_->mu);
      live_->children.erase(s_.pid);
    }
    {
      std::lock_guard l(mu_);
      // closing_ wakes the timer, and the kill breaks the pipes that the writer and the drainer
      // may be blocked on. Only after the joins are the descriptors closed, since those threads
      // use them until then.
      closing_ = true;
      if (!reaped_) kill_group(s_.pid);
      cv_.notify_all();
    }
    wait();
    if (writer_.joinable()) writer_.join();
    if (drainer_.joinable()) drainer_.join();
    if (timer_.joinable()) timer_.join();
    close_fd(s_.out);
    close_fd(s_.err);
    close_fd(s_.in);
  }

  platform::Pid pid() const override { return static_cast<platform::Pid>(s_.pid); }

  // Blocks until some output arrives; nullopt stands for the end of the stream and for a read
  // error alike.
  std::optional<std::string> read_stdout() override {
    if (s_.out < 0) return std::nullopt;
    char buf[65536];
    while (true) {
      const ssize_t got = ::read(s_.out, buf, sizeof buf);
      if (got > 0) return std::string(buf, static_cast<std::size_t>(got));
      if (got < 0 && errno == EINTR) continue;
      return std::nullopt;
    }
  }

  std::optional<std::string> read_stderr() override {
    std::unique_lock l(mu_);
    // Chunks still queued are handed out before the end is reported, even when the pipe has
    // already closed.
    cv_.wait(l, [&] { return !err_.empty() || err_done_; });
    if (err_.empty()) return std::nullopt;
    std::string s = std::move(err_.front());
    err_.pop_front();
    return s;
  }

  int wait() override {
    // A second caller waits here and then finds the stored code; its own waitpid would fail and
    // look like exit code 0. mu_ is not held while waiting, so kill and the timer can still act.
    std::lock_guard w(wait_mu_);
    {
      std::lock_guard l(mu_);
      if (reaped_) return code_;
    }
    int status = 0;
    wait_child(s_.pid, std::nullopt, &status);
    {
      std::lock_guard l(live_->mu);
      live_->children.erase(s_.pid);  // its pid may now be reused
    }
    std::lock_guard l(mu_);
    reaped_ = true;
    // A code given through end_with replaces the 137 that its SIGKILL would produce.
    code_ = forced_code_ ? *forced_code_ : exit_code_of(status);
    cv_.notify_all();
    return code_;
  }

  void kill() override {
    std::lock_guard l(mu_);
    // Once the child is reaped its pid may belong to another process, so no signal is sent.
    if (!reaped_) kill_group(s_.pid);
  }

  // TerminateProcess(process, exit_code).
  void end_with(int exit_code) {
    std::lock_guard l(mu_);
    if (reaped_) return;
    // Stored before the kill, so that wait finds it as soon as the child ends.
    forced_code_ = exit_code;
    kill_group(s_.pid);
  }

 private:
  Spawned s_;
  std::mutex wait_mu_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> err_;
  bool err_done_ = false;
  bool reaped_ = false;
  bool closing_ = false;
  int code_ = -1;
  std::optional<int> forced_code_;
  std::shared_ptr<LiveChildren> live_;
  base::Thread writer_, drainer_, timer_;
};

// Presents output that is already complete as a child: each stream yields its whole text once and
// then its end, and wait returns immediately.
class FinishedChild final : public platform::ChildProcess {
 public:
  FinishedChild(platform::Pid pid, platform::RunOutput out) : pid_(pid), out_(std::move(out)) {}
  platform::Pid pid() const override { return pid_; }
  std::optional<std::string> read_stdout() override { return take(out_.out, out_done_); }
  std::optional<std::string> read_stderr() override { return take(out_.err, err_done_); }
  int wait() override { return out_.exit_code; }
  void kill() override {}

 private:
  static std::optional<std::string> take(std::string& s, bool& done) {
    // An empty text gives the end at once, as a pipe closed without output would.
    if (done || s.empty()) {
      done = true;
      return std::nullopt;
    }
    done = true;
    return std::move(s);
  }
  platform::Pid pid_;
  platform::RunOutput out_;
  bool out_done_ = false, err_done_ = false;
};

}  // namespace

std::unique_ptr<platform::ChildProcess> finished_child(platform::Pid pid, platform::RunOutput out) {
  return std::make_unique<FinishedChild>(pid, std::move(out));
}

base::Result<std::unique_ptr<platform::ChildProcess>> ProcessRunner::start_piped(const fs::path& exe,
                                                                                 const platform::RunRequest& req) {
  reap();
  // Empty input needs no pipe and no writer thread; with captured or discarded output the child
  // then reads /dev/null.
  const bool feed = req.stdin_data.has_value() && !req.stdin_data->empty();
  QB_TRY(sp, spawn(exe, req.argv, req.cwd, feed, streams_of(req)));
  std::unique_ptr<platform::ChildProcess> child = std::make_unique<RealChild>(*sp, req.stdin_data, req.timeout_ms, live_, exe);
  return child;
}

base::Result<platform::Pid> ProcessRunner::spawn_detached(const fs::path& exe, const std::vector<std::string>& argv) {
  reap();
  QB_TRY(sp, spawn(exe, argv, std::nullopt, false, Streams::kDetached));
  std::lock_guard l(mu_);
  // Recorded so that reap can collect the exit status later and terminate can find the pid.
  detached_[sp->pid] = exe;
  return static_cast<platform::Pid>(sp->pid);
}

// True means that the pid was found, not that the process has ended already. exit_code applies to
// piped children only; a detached one is just killed.
bool ProcessRunner::terminate(platform::Pid pid, int exit_code) {
  {
    std::lock_guard l(live_->mu);
    for (auto& [p, child] : live_->children)
      if (static_cast<platform::Pid>(p) == pid) {
        child.end_with(exit_code);
        return true;
      }
  }
  std::lock_guard l(mu_);
  for (const auto& [p, exe] : detached_)
    if (static_cast<platform::Pid>(p) == pid) {
      kill_group(p);
      return true;
    }
  return false;
}

std::vector<LiveChild> ProcessRunner::running() {
  // Drops detached programs that have ended. A piped child stays listed until its wait has
  // collected it, even if it has exited.
  reap();
  std::vector<LiveChild> out;
  {
    std::lock_guard l(live_->mu);
    for (const auto& [p, child] : live_->children) out.push_back({static_cast<platform::Pid>(p), child.exe});
  }
  std::lock_guard l(mu_);
  for (const auto& [p, exe] : detached_) out.push_back({static_cast<platform::Pid>(p), exe});
  return out;
}

void ProcessRunner::reap() {
  std::lock_guard l(mu_);
  std::erase_if(detached_, [](const auto& entry) {
    int status = 0;
    const pid_t p = entry.first;
    // Asks for each pid separately, as waiting for any child would take the status that run or a
    // RealChild is waiting for. 0 means still running and keeps the entry; ECHILD means there is
    // nothing left to collect.
    const pid_t r = ::waitpid(p, &status, WNOHANG);
    return r == p || (r < 0 && errno == ECHILD);
  });
}

ProcessRunner::ProcessRunner() : live_(std::make_shared<LiveChildren>()) {}

// Detached programs that are still running are left to go on.
ProcessRunner::~ProcessRunner() { reap(); }

}  // namespace sim
