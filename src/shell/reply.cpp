/*
 * Passes one answer for a page call to its sink. resolve, reject and finish all lead to
 * State::send, and a State destroyed unanswered sends an error itself, so the two share one flag.
 */
#include <atomic>

#include "shell/shell.h"

namespace shell {

struct Reply::State {
  Sink sink;
  std::atomic<bool> done{false};
  void send(bool ok, Json v) {
    // exchange returns the old value, so when two threads answer at once only the one that reads
    // false calls the sink.
    if (!done.exchange(true) && sink) sink(ok, std::move(v));
  }
  // The error is made only for a reply that was never given.
  ~State() {
    if (!done.exchange(true) && sink) sink(false, Json("the command ended without an answer"));
  }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() = default;

void Reply::resolve(Json value) {
  if (state_) state_->send(true, std::move(value));
}

void Reply::reject(std::string error) {
  if (state_) state_->send(false, Json(std::move(error)));
}

void Reply::finish(base::Result<Json> result) {
  if (result.ok())
    resolve(std::move(result).value());
  else
    reject(result.error());
}

}  // namespace shell
