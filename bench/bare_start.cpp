// The floor of the start-up benchmark: a bare process that does what a client sees Quillbeam do
// at its start and nothing else. It listens on a loopback port, prints its address alone on a
// line as Quillbeam prints the desktop view's, answers the view's `window_url` call with the
// address of one page and serves that page, until it is ended. Any arguments are ignored, so it
// can stand where the harness would start Quillbeam.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kToken = "floor";

void answer(int fd, const char* type, const std::string& body) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  const std::string all = head + body;
  for (std::size_t sent = 0; sent < all.size();) {
    const ssize_t n = ::write(fd, all.data() + sent, all.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main() {
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 16) != 0 ||
      ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::perror("bare_start");
    return 1;
  }
  const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  std::printf("%s/?k=%s\n", origin.c_str(), kToken);
  std::fflush(stdout);
  const std::string page = "<!doctype html><html><head><title>floor</title></head><body></body></html>";
  for (;;) {
    const int fd = ::accept(server, nullptr, nullptr);
    if (fd < 0) continue;
    // The whole request, read before the answer so that closing does not reset the connection.
    char buf[4096];
    std::string req;
    std::size_t want = std::string::npos;
    while (req.size() < want) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
      const std::size_t end = req.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      std::string head = req.substr(0, end);
      for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::size_t at = head.find("\r\ncontent-length:");
      want = end + 4 + (at == std::string::npos ? 0 : std::stoul(head.substr(at + 17)));
    }
    if (req.rfind("POST ", 0) == 0)
      answer(fd, "application/json", R"({"ok":true,"value":")" + origin + "/w/" + kToken + "/index.html\"}");
    else
      answer(fd, "text/html; charset=utf-8", page);
    ::close(fd);
  }
}
