// A plain HTTP server on 127.0.0.1 standing in for the weather services: fixed answers by request
// target, 404 for the rest, and a hang mode that takes requests and never answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace isla_test {

class FakeHttp {
 public:
  FakeHttp();  // listening once constructed; port() is 0 when it could not listen
  ~FakeHttp();
  FakeHttp(const FakeHttp&) = delete;
  FakeHttp& operator=(const FakeHttp&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(const std::string& target, int status, std::string body);
  void hang(bool on) { hang_ = on; }
  std::vector<std::string> hits();

 private:
  void serve();
  void reply(int fd);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> hang_{false};
  std::mutex mu_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::vector<std::string> hits_;
  std::vector<int> held_;  // connections left unanswered
  std::thread thread_;
};

}  // namespace isla_test
