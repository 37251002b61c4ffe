#include "shell/dialog_wait.h"

#include <future>
#include <memory>

namespace shell {

std::optional<std::vector<std::filesystem::path>> wait_for_open_files(Shell& shell, OpenDialog dialog) {
  using Answer = std::optional<std::vector<std::filesystem::path>>;
  auto answer = std::make_shared<std::promise<Answer>>();
  auto chosen = answer->get_future();
  // The dialog holds the only reference, so dropping it unanswered breaks the promise.
  shell.open_files(std::move(dialog), [answer](Answer a) { answer->set_value(std::move(a)); });
  answer.reset();
  try {
    return chosen.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

}  // namespace shell
