// Long work a test can hold where it can see it: a video frame reader that opens a file only once
// the test lets it (the look inside a video at import, a video's thumbnail), and a platform that
// is another in every part but that reader.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/platform.h"

namespace test_support {

class HeldFrames final : public platform::MediaFrames {
 public:
  explicit HeldFrames(platform::MediaFrames& real) : real_(real) {}

  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const std::filesystem::path& file) override {
    wait_turn();
    return real_.open_reader(file);
  }
  base::Result<std::optional<std::int64_t>> media_duration(const std::filesystem::path& file) override {
    wait_turn();
    return real_.media_duration(file);
  }

  // From now on every call waits until release().
  void hold() {
    std::lock_guard lock(mu_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mu_);
    held_ = false;
    cv_.notify_all();
  }
  // The calls waiting now.
  std::size_t waiting() {
    std::lock_guard lock(mu_);
    return waiting_;
  }

 private:
  void wait_turn() {
    std::unique_lock lock(mu_);
    ++waiting_;
    cv_.wait(lock, [this] { return !held_; });
    --waiting_;
  }

  platform::MediaFrames& real_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;
  std::size_t waiting_ = 0;
};

// `base` with its video frame reader replaced by `frames`.
class WithFrames final : public platform::Platform {
 public:
  WithFrames(platform::Platform& base, platform::MediaFrames& frames) : b_(base), frames_(frames) {}
  platform::Windows& windows() override { return b_.windows(); }
  platform::Monitors& monitors() override { return b_.monitors(); }
  platform::Input& input() override { return b_.input(); }
  platform::HotKeys& hot_keys() override { return b_.hot_keys(); }
  platform::Registry& registry() override { return b_.registry(); }
  platform::Processes& processes() override { return b_.processes(); }
  platform::Files& files() override { return b_.files(); }
  platform::Sync& sync() override { return b_.sync(); }
  platform::Power& power() override { return b_.power(); }
  platform::Media& media() override { return b_.media(); }
  platform::Audio& audio() override { return b_.audio(); }
  platform::ShellItems& shell_items() override { return b_.shell_items(); }
  platform::Gdi& gdi() override { return b_.gdi(); }
  platform::MediaFrames& media_frames() override { return frames_; }
  platform::Transcoding& transcoding() override { return b_.transcoding(); }
  platform::Libraries& libraries() override { return b_.libraries(); }
  platform::RadioApi& radio_api() override { return b_.radio_api(); }
  platform::NetworkInformation& network_information() override { return b_.network_information(); }
  platform::WlanApi& wlan_api() override { return b_.wlan_api(); }
  platform::BluetoothApi& bluetooth_api() override { return b_.bluetooth_api(); }
  platform::SystemInfo& system_info() override { return b_.system_info(); }

 private:
  platform::Platform& b_;
  platform::MediaFrames& frames_;
};

}  // namespace test_support
