// Other sim processes on the same root. Each listens on <root>/.sim/peers/<pid>.sock and
// answers one JSON line with one JSON line; every exchange gives up after its timeout.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/thread.h"
#include "platform/types.h"

namespace sim {

class PeerDirectory {
 public:
  PeerDirectory(std::filesystem::path dir, platform::Pid own) : dir_(std::move(dir)), own_(own) {}

  const std::filesystem::path& dir() const { return dir_; }
  platform::Pid own() const { return own_; }
  std::filesystem::path socket_path(platform::Pid pid) const;
  // Pids with a socket whose process is alive; sockets of dead processes are removed.
  std::vector<platform::Pid> live_peers() const;
  base::Result<base::Json> request(platform::Pid pid, const base::Json& req,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) const;

 private:
  std::filesystem::path dir_;
  platform::Pid own_;
};

class PeerServer {
 public:
  using Handler = std::function<base::Json(const base::Json&)>;

  // Listens on the directory's socket of its own pid. The handler runs on the server's thread.
  static base::Result<std::unique_ptr<PeerServer>> start(const PeerDirectory& dir, Handler handler);
  ~PeerServer();
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;

 private:
  PeerServer() = default;
  void serve(std::stop_token stop);
  void answer(int fd);

  Handler handler_;
  std::filesystem::path path_;
  unsigned long inode_ = 0;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  base::Thread thread_;
};

}  // namespace sim
