#include "wall/video_trouble.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "state/app_state.h"
#include "state/events.h"
#include "state/lang.h"
#include "wall/labels.h"
#include "wall/optimizer.h"
#include "wall/texts.h"
#include "wall/windows.h"

namespace wall {
namespace {

// The files already told of, by item id and path, for the life of the process.
struct ToldVideos {
  std::mutex mu;
  std::set<std::string> files;
};

std::shared_ptr<ToldVideos> told_videos(shell::Shell& shell) {
  if (auto told = shell.state<ToldVideos>()) return told;
  shell.manage<ToldVideos>(std::make_shared<ToldVideos>());  // the first one made stays
  return shell.state<ToldVideos>();
}

// The monitor of a wallpaper window's own label, written as the core writes it.
std::optional<std::uint64_t> wall_monitor(std::string_view label) {
  if (label.substr(0, 5) != "wall-") return std::nullopt;
  const auto n = parse_index(label.substr(5));
  if (!n || wall_label(*n) != label) return std::nullopt;
  return n;
}

}  // namespace

bool mark_video_told(shell::Shell& shell, const std::string& id, const std::string& src) {
  auto told = told_videos(shell);
  std::lock_guard l(told->mu);
  return told->files.insert(id + '\n' + src).second;
}

base::Status wall_video_failed(const Env& env, std::string_view caller_label, const std::string& id) {
  const auto monitor = wall_monitor(caller_label);
  if (!monitor) return state::text_error(text::kNotFound);
  std::optional<state::Item> item;
  {
    auto data = state::app_state(env.shell).lock();
    item = wallpaper_for_monitor(*data, *monitor);
  }
  if (!item || item->id != id || item->kind != "video" || item->builtin) return state::text_error(text::kNotFound);
  if (!mark_video_told(env.shell, item->id, item->src)) return {};
  if (spawn_video_optimizer(env, item->id, false, true))
    state::emit_toast(env.shell, state::pick_text(text::kUnplayable, {{"", item->name}}));
  else
    state::emit_toast(env.shell, state::pick_text(text::kNoPlayableCopy, {{"", item->name}}));
  return {};
}

}  // namespace wall
