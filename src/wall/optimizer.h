// Lighter copies of the library's videos: one job thread per video waits for its thumbnail,
// makes the copy (transcode.h), points the item at it, reloads the wallpapers that show it and
// deletes the previous file. The jobs are kept by one OptimizeJobs, registered with the shell
// at set-up: it runs at most one job per item, lets a bounded number encode at once, and stops
// and joins them all at exit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "state/app_state.h"
#include "wall/copy_plan.h"
#include "wall/env.h"

namespace wall {

// A counting semaphore whose wait gives up when a stop is requested.
class EncodeSlots {
 public:
  explicit EncodeSlots(std::size_t count) : free_(count) {}
  // False when `stop` was requested before a slot came free.
  bool acquire(std::stop_token stop);
  void release();

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::size_t free_;
};

class OptimizeJobs {
 public:
  explicit OptimizeJobs(std::size_t parallel_encodes = 2) : slots_(parallel_encodes) {}
  ~OptimizeJobs() { stop(); }
  OptimizeJobs(const OptimizeJobs&) = delete;
  OptimizeJobs& operator=(const OptimizeJobs&) = delete;

  enum class Start { kStarted, kJoined, kRefused };
  // Runs `body` on a thread of its own for item `id`. While a job for `id` runs, the request
  // joins it instead (kJoined), adding its `report_light` and `must_encode`. kRefused when the
  // jobs are stopped or the thread cannot be made.
  Start start(const std::string& id, bool report_light, base::Thread::Body body, bool must_encode = false);
  bool running(const std::string& id) const;
  // Whether a request for the running job of `id` asked for a copy whatever the video's size.
  bool must_encode(const std::string& id) const;
  std::size_t active() const;
  EncodeSlots& encode_slots() { return slots_; }
  // Called by the job of `id` once it found that its video needs no work: whether any request
  // asked to hear so. The item is let go, so that a later request starts a new job.
  bool release(const std::string& id);
  // Asks every job to stop, waits for them, and refuses new ones from then on.
  void stop();

 private:
  struct Job {
    std::string id;
    bool report_light = false;
    bool must_encode = false;
    base::Thread thread;
    bool done = false;
  };
  void finish(Job* job);

  mutable std::mutex mu_;
  std::list<Job> jobs_;                   // running, and ended but not yet joined
  std::map<std::string, Job*> running_;   // the job that holds each item
  bool stopped_ = false;
  EncodeSlots slots_;
};

// Starts a job for video item `id` through the registered OptimizeJobs and returns at once, or
// hands `report_light` and `must_encode` to the job already running for it; false when neither
// happened (no registry is set up, the jobs are stopped, or no thread could be made). With
// `must_encode` the copy is made whatever the video's size and rate: the wallpaper page cannot
// play it.
bool spawn_video_optimizer(const Env& env, const std::string& id, bool report_light, bool must_encode = false);

// Has a job run for every user video, in library order, that also says when a video needs no
// work; the number of those videos.
std::uint64_t optimize_videos(const Env& env);

// The body of the job for item `id`; `stop` ends it at its next wait.
void optimize_video_thread(const Env& env, const std::string& id, OptimizeJobs& jobs, std::stop_token stop);

// "<stem>.opt.mp4" beside the source (".opt.mp4" for a source without a file name).
std::filesystem::path light_copy_path(const std::filesystem::path& source);

// The screen a video is shown on: the monitor of the item's first assignment, else the primary,
// else the first monitor; 2560 x 1440 with none.
std::pair<std::uint32_t, std::uint32_t> screen_for_item(const state::AppStateData& data, const std::string& id);
// Every screen the video is assigned to, in the assignments' order; screen_for_item's when none.
std::vector<Screen> screens_for_item(const state::AppStateData& data, const std::string& id);

// Whole megabytes, rounded half away from zero, at least 1.
std::uint64_t size_in_mb(std::uint64_t bytes);

// The final message of the UI language with {n}, {h}, {a} and {b} replaced in that order; {h} is
// the copy's height.
std::string optimized_message(std::string_view name, std::uint32_t height, std::uint64_t before_bytes,
                              std::uint64_t after_bytes);

}  // namespace wall
