#include <chrono>

#include "app/app.h"
#include "app/commands/on_blocking_pool.h"
#include "app/commands/rows.h"
#include "platform/platform.h"
#include "widgets/claude_usage.h"
#include "widgets/widget_fetch.h"

namespace app::commands {
namespace {

base::Result<std::shared_ptr<const net::Client>> https_client(Context& c) {
  if (!c.app) return base::err("the HTTPS client is not set up");
  return c.app->net();
}

}  // namespace

std::vector<Row> widgets_rows() {
  return {
      row<form::Text, form::TextOpt, form::TextOpt>(
          "widget_fetch", Run::kTask, {"url", "auth", "header"},
          [](Context& c, std::string url, std::optional<std::string> auth,
             std::optional<std::string> header) -> base::Result<Json> {
            QB_TRY(client, https_client(c));
            return on_blocking_pool<Json>(c, [client = *client, args = widgets::FetchArgs{url, auth, header}] {
              return widgets::widget_fetch(*client, args);
            });
          }),
      row<>("claude_usage", Run::kTask, {}, [](Context& c) -> base::Result<Json> {
        QB_TRY(client, https_client(c));
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             c.app->clock().system().time_since_epoch()).count();
        auto& files = c.platform.files();
        return on_blocking_pool<Json>(c, [client = *client, &files, now] {
          return widgets::claude_usage(*client, [&files](const char* name) { return files.environment_variable(name); },
                                       now);
        });
      }),
  };
}

}  // namespace app::commands
