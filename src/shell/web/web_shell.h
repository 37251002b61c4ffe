// The application shell of this machine: every window's page is served over loopback HTTP to a
// real Chromium, page calls and events travel over one WebSocket per page, local files reach
// pages through a second origin within the asset scope (and each imported scene runs as an
// origin of its own beside it), and the desktop view at "/" shows the simulated screen with every
// window in place.
#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <map>
#include <set>

#include "base/thread.h"
#include "shell/shell_core.h"
#include "shell/web/asset_server.h"
#include "shell/web/desktop_model.h"
#include "shell/web/server.h"

namespace context {
class PageStore;
}

namespace shell::web {

struct WebShellOptions {
  std::uint16_t page_port = 17870;   // 0: a free port
  std::uint16_t asset_port = 17871;  // 0: a free port
  std::string view_token;            // empty: a random one
  bool echo_endpoint = false;        // a bare WebSocket echo at /echo, for the benchmark
  bool cross_origin_isolated = false;  // COOP/COEP on pages, for precise timers in the benchmark
  std::size_t max_message = 8u << 20;
  std::size_t max_calls_in_flight = 256;
  ServerLimits page_limits;  // the page origin's connections
  AssetLimits asset_limits;
};

class WebShell final : public ShellCore {
 public:
  static base::Result<std::unique_ptr<WebShell>> create(ShellSetup setup, platform::Platform& platform,
                                                        DesktopModel& desktop, const context::PageStore& pages,
                                                        const context::PageStore& view_files, WebShellOptions options);
  ~WebShell() override;

  std::uint16_t page_port() const { return page_server_->port(); }
  std::uint16_t asset_port() const { return asset_server_->port(); }
  // The desktop view's address, with its token.
  std::string view_url() const;
  // A window's own address, bound to its label.
  base::Result<std::string> window_url(std::string_view label);

 protected:
  void deliver(std::string_view label, std::string_view event, const Json& payload) override;
  void deliver_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) override;
  void listen(const Caller& caller, const std::string& event, bool on) override;
  void view_changed() override;
  void begin_drag(const std::string& label) override;
  void window_gone(const std::string& label) override;

 private:
  WebShell(ShellSetup setup, platform::Platform& platform, DesktopModel& desktop, const context::PageStore& pages,
           const context::PageStore& view_files, WebShellOptions options);
  base::Status start();

  // page origin routes (loop thread)
  bool admits_page_request(const Request& req);
  Response route_page(const Request& req);
  std::shared_ptr<WsHandler> route_page_upgrade(const Request& req, std::any& user);
  Response serve_window_page(const Request& req, const std::string& label, std::string_view rest);
  Response serve_view(const Request& req, std::string_view rest);
  Response view_api_http(const Request& req, std::string_view op);
  std::string page_object_script(const std::string& label, const std::string& secret, std::string_view host);

  // page connections (loop thread)
  void on_page_message(const WsPtr& ws, std::string message);
  // A call's reply frame to its page, on the loop thread.
  void send_reply(std::uint64_t conn_id, const std::weak_ptr<WsConnection>& ws, std::string text);
  // To the pages of `labels` (nothing: of every window) that listen to `event`.
  void send_event(std::optional<std::set<std::string, std::less<>>> labels, std::string event,
                  std::shared_ptr<const std::string> frame);
  // desktop view (desktop_view.cpp)
  std::shared_ptr<WsHandler> make_view_ws();
  base::Result<Json> view_api(std::string_view op, const Json& args);
  Json scene();
  void push_scene();
  void schedule_scene_push();
  void on_desktop_change();
  void follow_drag(int x, int y, bool left_down);
  void deliver_file_drag(const std::string& label, const std::string& phase, const Json& paths, platform::Point screen);

  std::string secret_for(const std::string& label);
  std::optional<std::string> label_for_secret(std::string_view secret);

  DesktopModel& desktop_;
  const context::PageStore& pages_;
  const context::PageStore& view_files_;
  WebShellOptions options_;
  std::string view_token_;

  std::unique_ptr<Server> page_server_;  // pages and the view run on the loop
  std::unique_ptr<AssetServer> asset_server_;
  std::uint64_t desktop_sub_ = 0;

  std::mutex secrets_mu_;
  std::map<std::string, std::string, std::less<>> secret_by_label_;
  std::map<std::string, std::string, std::less<>> label_by_secret_;

  // loop thread only
  struct PageConn {
    std::weak_ptr<WsConnection> ws;
    std::string label;
    std::set<std::string, std::less<>> events;
    std::size_t in_flight = 0;
  };
  std::map<std::uint64_t, PageConn> page_conns_;
  std::map<std::uint64_t, std::weak_ptr<WsConnection>> view_conns_;
  std::atomic<bool> view_open_{false};            // view_conns_ is not empty; read off the loop
  std::atomic<bool> desktop_look_posted_{false};  // on_desktop_change waits for the loop
  static constexpr std::chrono::milliseconds kScenePushGap{30};
  bool scene_pending_ = false;
  std::chrono::steady_clock::time_point last_scene_push_{};
  std::unique_ptr<boost::asio::steady_timer> scene_timer_;
  std::shared_ptr<WsHandler> page_ws_;
  std::shared_ptr<WsHandler> view_ws_;
  std::shared_ptr<WsHandler> echo_ws_;
  platform::Hwnd last_foreground_ = 0;
  std::map<platform::Hwnd, std::pair<int, int>> last_sizes_;
  struct Drag {
    std::string label;
    platform::Point start_cursor;
    platform::Rect start_rect;
  };
  std::optional<Drag> drag_;
};

}  // namespace shell::web
