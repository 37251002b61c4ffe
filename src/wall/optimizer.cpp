/*
 * Replaces library videos with lighter copies in background jobs. A request goes through
 * spawn_video_optimizer to OptimizeJobs, which starts a thread or adds the request's flags to the
 * job already holding that item. The thread runs optimize_video_thread: it waits for the
 * thumbnail, snapshots the item and settings under the state lock, encodes while holding a slot,
 * and gives a written copy to swap_in_copy. The state lock is not held while encoding, so the item
 * is looked up again before it is changed. OptimizeJobs has its own mutex for its job list and the
 * flags.
 */
#include "wall/optimizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/events.h"
#include "state/lang.h"
#include "state/store.h"
#include "wall/files.h"
#include "wall/labels.h"
#include "wall/texts.h"
#include "wall/transcode.h"

namespace wall {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// 80 rounds of 750 ms make a wait of at most 60 seconds; after that the job goes on without a
// thumbnail.
constexpr int kThumbRounds = 80;
constexpr auto kThumbRound = 750ms;
constexpr auto kSettle = 2s;
constexpr auto kBeforeDelete = 3s;

constexpr state::TextTriple kOptimizing{"Optimizing the video so it plays smoothly…",
                                        "Optimizando el video para que vaya fluido…",
                                        "Optimisation de la vidéo pour qu'elle soit fluide…"};
constexpr state::TextTriple kAlreadyLight{"This video is already light", "Este video ya es ligero",
                                          "Cette vidéo est déjà légère"};
constexpr state::TextTriple kOptimized{"“{n}” optimized: now {h}p · {a} MB → {b} MB",
                                       "«{n}» optimizado: ahora {h}p · {a} MB → {b} MB",
                                       "« {n} » optimisée : maintenant {h}p · {a} Mo → {b} Mo"};

// Compares the text of the paths only: "a/./b" equals "a/b", but links are not resolved and the
// disk is not read.
bool same_path(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

// Whether any library item plays this file.
bool in_use(const state::AppStateData& data, const fs::path& file) {
  return std::any_of(data.library.begin(), data.library.end(),
                     [&](const state::Item& i) { return !i.builtin && same_path(base::to_path(i.src), file); });
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` cannot make
  // this loop endless.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Puts the written copy in the item's place; nothing is said when the item went away.
void swap_in_copy(const Env& env, const state::Item& before, const fs::path& output, std::uint32_t height,
                  std::stop_token stop) {
  std::error_code ec;
  const auto on_disk = fs::file_size(output, ec);
  // When the copy's size cannot be read, the item keeps the size it had before.
  const std::uint64_t new_size = ec ? before.size : static_cast<std::uint64_t>(on_disk);

  state::Item updated;
  fs::path previous;
  bool gone = false;
  bool output_in_use = false;
  {
    auto data = state::app_state(env.shell).lock();
    if (state::Item* item = state::find_item(*data, before.id)) {
      // Taken from the item as it is now, not from `before`, since its source may have changed
      // during the encoding.
      previous = base::to_path(item->src);
      item->src = base::utf8_lossy(base::path_text(output));
      item->size = new_size;
      updated = *item;
      state::save_state(*data);
    } else {
      gone = true;
      output_in_use = in_use(*data, output);
    }
  }
  if (gone) {
    // The item was removed during the encoding, so the copy has no owner and goes, unless another
    // item plays that file.
    if (!output_in_use) remove_quietly(output);
    return;
  }

  std::vector<std::uint64_t> shown_on;
  {
    auto data = state::app_state(env.shell).lock();
    for (const auto& [key, id] : data->config.assignments)
      if (id == before.id)
        if (auto n = parse_index(key)) shown_on.push_back(*n);
  }
  for (const auto n : shown_on) {
    const std::string label = wall_label(n);
    state::emit_load(env.shell, label, state::LoadMessage{label, updated});
  }

  (void)env.clock.sleep_for(kBeforeDelete, stop);
  // Another change may have pointed an item back at the previous file in the meantime.
  bool previous_in_use = false;
  {
    auto data = state::app_state(env.shell).lock();
    previous_in_use = in_use(*data, previous);
  }
  // This also runs when a stop cuts the wait short, so the replaced file is not left behind; only
  // the messages below are dropped.
  if (!previous_in_use && !same_path(previous, output)) remove_quietly(previous);
  if (stop.stop_requested()) return;

  state::emit(env.shell, state::event::kOptimized, state::item_json(updated));
  state::emit_notice(env.shell, optimized_message(updated.name, height, before.size, new_size));
}

}  // namespace

bool EncodeSlots::acquire(std::stop_token stop) {
  std::unique_lock l(mu_);
  // The wait returns the predicate's value, so a slot that is free is taken even when a stop has
  // already been requested.
  if (!cv_.wait(l, stop, [&] { return free_ > 0; })) return false;
  --free_;
  return true;
}

void EncodeSlots::release() {
  {
    std::lock_guard l(mu_);
    ++free_;
  }
  cv_.notify_one();
}

OptimizeJobs::Start OptimizeJobs::start(const std::string& id, bool report_light, base::Thread::Body body,
                                        bool must_encode) {
  std::list<Job> ended;
  Start result = Start::kRefused;
  {
    std::lock_guard l(mu_);
    // Threads that have ended are joined here, outside the lock.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      // Taken before the splice, which moves the node into the other list and would lead the loop
      // astray.
      auto next = std::next(it);
      if (it->done) ended.splice(ended.end(), jobs_, it);
      it = next;
    }
    if (auto held = running_.find(id); !stopped_ && held != running_.end()) {
      // Flags are only ever added: a later request with false does not cancel an earlier true.
      held->second->report_light = held->second->report_light || report_light;
      held->second->must_encode = held->second->must_encode || must_encode;
      result = Start::kJoined;
    } else if (!stopped_) {
      Job& job = jobs_.emplace_back();
      job.id = id;
      job.report_light = report_light;
      job.must_encode = must_encode;
      // List nodes keep their address when others come and go or are spliced, so the thread and
      // running_ can hold this pointer.
      Job* self = &job;
      // The new thread may end its body at once, but finish needs mu_, which is held here until
      // the job is entered in running_. The entry therefore cannot be made after the job has been
      // marked done.
      auto t = base::Thread::start("optimize-video", [this, self, body = std::move(body)](std::stop_token stop) {
        // The destructor reports the end however the body is left, including by an early return.
        struct Finish {
          OptimizeJobs* jobs;
          Job* job;
          ~Finish() { jobs->finish(job); }
        } finish{this, self};
        body(stop);
      });
      if (t) {
        job.thread = std::move(*t);
        running_[id] = self;
        result = Start::kStarted;
      } else {
        jobs_.pop_back();
      }
    }
  }
  for (auto& j : ended) j.thread.join();
  return result;
}

void OptimizeJobs::finish(Job* job) {
  std::lock_guard l(mu_);
  // After release a newer job may hold the same id; comparing the pointers keeps the older job
  // from erasing that entry.
  if (auto held = running_.find(job->id); held != running_.end() && held->second == job) running_.erase(held);
  // The job stays in the list until a later start or stop joins its thread, since a thread cannot
  // join itself.
  job->done = true;
}

bool OptimizeJobs::release(const std::string& id) {
  std::lock_guard l(mu_);
  auto held = running_.find(id);
  if (held == running_.end()) return false;
  // Read and let go under one lock: a request either joins in time to be counted here or finds no
  // entry and starts a new job.
  const bool report = held->second->report_light;
  running_.erase(held);
  return report;
}

bool OptimizeJobs::running(const std::string& id) const {
  std::lock_guard l(mu_);
  return running_.count(id) > 0;
}

bool OptimizeJobs::must_encode(const std::string& id) const {
  std::lock_guard l(mu_);
  auto held = running_.find(id);
  return held != running_.end() && held->second->must_encode;
}

std::size_t OptimizeJobs::active() const {
  std::lock_guard l(mu_);
  // Jobs that have released their item but not yet ended still count, so this can exceed the
  // number of items in running_.
  return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.done; }));
}

void OptimizeJobs::stop() {
  std::list<Job> all;
  {
    std::lock_guard l(mu_);
    stopped_ = true;
    // The jobs leave the list so that they can be joined without mu_, which finish still has to
    // take. A second call finds nothing to join.
    all.splice(all.end(), jobs_);
  }
  // All are asked before the first join, so they wind down at the same time, not one after
  // another.
  for (auto& j : all) j.thread.request_stop();
  for (auto& j : all) j.thread.join();
}

bool spawn_video_optimizer(const Env& env, const std::string& id, bool report_light, bool must_encode) {
  auto jobs = env.shell.state<OptimizeJobs>();
  if (!jobs) return false;
  // A plain pointer is enough for the job, because the destructor of OptimizeJobs joins its
  // threads before the object goes.
  OptimizeJobs* owner = jobs.get();
  return owner->start(
             id, report_light,
             [env, owner, id](std::stop_token stop) { optimize_video_thread(env, id, *owner, stop); },
             must_encode) != OptimizeJobs::Start::kRefused;
}

std::uint64_t optimize_videos(const Env& env) {
  std::vector<std::string> ids;
  {
    // Only the ids are gathered under the state lock; the jobs are started after it is released,
    // as they take it themselves.
    auto data = state::app_state(env.shell).lock();
    for (const auto& item : data->library.items())
      if (item.kind == "video" && !item.builtin) ids.push_back(item.id);
  }
  return static_cast<std::uint64_t>(
      std::count_if(ids.begin(), ids.end(), [&](const std::string& id) { return spawn_video_optimizer(env, id, true); }));
}

fs::path light_copy_path(const fs::path& source) {
  const fs::path name = source.filename();
  std::string file = ".opt.mp4";
  // "rain.webm" gives "rain.opt.mp4", and that file in turn gives "rain.opt.opt.mp4", so a copy of
  // a copy gets a new name.
  if (!name.empty() && name != "." && name != "..") file = base::utf8_lossy(base::path_text(name.stem())) + file;
  return source.parent_path() / base::to_path(file);
}

std::pair<std::uint32_t, std::uint32_t> screen_for_item(const state::AppStateData& data, const std::string& id) {
  const auto& monitors = data.monitors;
  const state::MonitorInfo* chosen = nullptr;
  for (const auto& [key, value] : data.config.assignments) {
    if (value != id) continue;
    if (auto n = parse_index(key); n && *n < monitors.size()) chosen = &monitors[*n];
    // Only the first assignment of the item counts; if its monitor is not present, the choice
    // falls to the primary.
    break;
  }
  if (!chosen) {
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const state::MonitorInfo& m) { return m.primary; });
    if (primary != monitors.end())
      chosen = &*primary;
    else if (!monitors.empty())
      chosen = &monitors.front();
  }
  if (!chosen) return {2560, 1440};
  // A negative size becomes 0 instead of wrapping to a huge unsigned number.
  const auto dim = [](std::int32_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); };
  return {dim(chosen->w), dim(chosen->h)};
}

std::vector<Screen> screens_for_item(const state::AppStateData& data, const std::string& id) {
  const auto dim = [](std::int32_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); };
  std::vector<Screen> screens;
  // Unlike screen_for_item, this passes over an assignment whose monitor is not present and looks
  // at the next.
  for (const auto& [key, value] : data.config.assignments)
    if (value == id)
      if (auto n = parse_index(key); n && *n < data.monitors.size())
        screens.push_back({dim(data.monitors[*n].w), dim(data.monitors[*n].h)});
  if (screens.empty()) {
    const auto [w, h] = screen_for_item(data, id);
    screens.push_back({w, h});
  }
  return screens;
}

std::uint64_t size_in_mb(std::uint64_t bytes) {
  // A megabyte is 1048576 bytes here: 1572864 bytes are 1.5 and give 2, while 300000 bytes round
  // to 0 and give 1.
  const double mb = std::round(static_cast<double>(bytes) / 1048576.0);
  return mb < 1.0 ? 1 : static_cast<std::uint64_t>(mb);
}

std::string optimized_message(std::string_view name, std::uint32_t height, std::uint64_t before_bytes,
                              std::uint64_t after_bytes) {
  std::string s(state::pick_text(kOptimized));
  replace_all(s, "{n}", name);
  replace_all(s, "{h}", std::to_string(height));
  replace_all(s, "{a}", std::to_string(size_in_mb(before_bytes)));
  replace_all(s, "{b}", std::to_string(size_in_mb(after_bytes)));
  return s;
}

void optimize_video_thread(const Env& env, const std::string& id, OptimizeJobs& jobs, std::stop_token stop) {
  auto& shared = state::app_state(env.shell);
  // Wait for the thumbnail, then let the import settle.
  for (int round = 0; round < kThumbRounds; ++round) {
    {
      auto data = shared.lock();
      const state::Item* item = state::find_item(*data, id);
      // An item that is gone also ends the wait; the check after the settling time then ends the
      // job.
      if (!item || item->thumb) break;
    }
    if (!env.clock.sleep_for(kThumbRound, stop)) return;
  }
  if (!env.clock.sleep_for(kSettle, stop)) return;

  // Under the lock: the item as it is now (a job for an item removed, not a video or built in
  // ends here), the settings, the light copy's path beside it, and the screens it shows on.
  state::Item item;
  CopyNeeds needs;
  fs::path output;
  {
    auto data = shared.lock();
    const state::Item* found = state::find_item(*data, id);
    if (!found || found->kind != "video" || found->builtin) return;
    // Copied so that the encoding can run without the lock; swap_in_copy later takes the old size
    // from this copy.
    item = *found;
    needs.quality = data->config.wall_quality;
    needs.fit = data->config.fit;
    const fs::path src = base::to_path(item.src);
    output = light_copy_path(src);
    // The copy is written over whatever is at its path: never a file that an item plays.
    if (same_path(output, src) || in_use(*data, output)) return;
    needs.screens = screens_for_item(*data, id);
  }

  // Tell the user, encode the copy while holding one of the encode slots, then act on the outcome.
  state::emit_notice(env.shell, std::string(state::pick_text(kOptimizing)));
  auto& slots = jobs.encode_slots();
  if (!slots.acquire(stop)) return;
  // Read only once the slot is held, so that requests which joined during the wait for it are
  // counted.
  needs.must_encode = jobs.must_encode(id);
  auto outcome = transcode_for_wallpaper(env.platform, base::to_path(item.src), output, needs, stop);
  // The page may have said meanwhile that it cannot play the video.
  if (outcome.kind == TranscodeOutcome::Kind::kNotNeeded && !needs.must_encode && jobs.must_encode(id)) {
    // The second run keeps the same slot, and setting the flag first lets the failure message
    // below know that a copy was required.
    needs.must_encode = true;
    outcome = transcode_for_wallpaper(env.platform, base::to_path(item.src), output, needs, stop);
  }
  // Given back before the outcome is handled, because swap_in_copy sleeps and would keep another
  // encode waiting.
  slots.release();
  // A copy already written is still swapped in during a stop; returning here would leave it on
  // disk with no item pointing at it.
  if (stop.stop_requested() && outcome.kind != TranscodeOutcome::Kind::kWritten) return;
  switch (outcome.kind) {
    case TranscodeOutcome::Kind::kFailed:
      // A video that cannot play at all also needs the way out.
      if (needs.must_encode || !outcome.source_playable)
        state::emit_toast(env.shell, outcome.error + "\n" + state::pick_text(text::kNoPlayableCopy, {{"", item.name}}));
      else
        state::emit_toast(env.shell, outcome.error);
      return;
    case TranscodeOutcome::Kind::kNotNeeded:
      // The item is let go even when nobody asked to hear the result; the notice goes out only if
      // some request did.
      if (jobs.release(id)) state::emit_notice(env.shell, std::string(state::pick_text(kAlreadyLight)));
      return;
    case TranscodeOutcome::Kind::kWritten:
      break;
  }
  swap_in_copy(env, item, output, outcome.height, stop);
}

}  // namespace wall
