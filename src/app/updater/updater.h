// Keeping the program current: checks against the one update manifest, the periodic check with
// its island announcement, and the download, verification and hand-off to the installer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/updater/minisign.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "net/https_client.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace app {

struct UpdateState {
  std::string current;
  std::optional<std::string> available;
  std::optional<std::string> notes;
  std::optional<std::string> error;
  bool checked = false;
  bool store = false;

  bool operator==(const UpdateState&) const = default;
};
base::Json update_state_json(const UpdateState& s);

struct UpdaterConfig {
  std::string endpoint;    // the manifest's https:// address
  std::string public_key;  // the minisign key file, or its base64 text
  std::string platform_key = "windows-x86_64";
  // Starts the installer without waiting; the platform's process runner when empty.
  std::function<base::Status(const std::vector<std::string>& argv)> launch;
  std::uint64_t max_manifest_bytes = 256u << 10;
  std::uint64_t max_package_bytes = 256u << 20;
  std::chrono::milliseconds manifest_timeout{30'000};
  std::chrono::milliseconds package_timeout{30 * 60'000};
};

inline constexpr std::chrono::seconds kFirstCheckDelay{25};
inline constexpr std::chrono::hours kCheckInterval{6};

class Updater {
 public:
  struct Deps {
    shell::Shell& shell;
    platform::Platform& platform;
    base::Clock& clock;
    std::string current_version;
    std::function<std::optional<std::filesystem::path>()> app_dir;
    // After the installer has started: the exit clean-up and the end of the process.
    std::function<void()> installer_started;
    // The app's HTTPS client; a client of its own when null.
    std::shared_ptr<const net::Client> http;
  };

  Updater(UpdaterConfig config, Deps deps);

  // A fresh check: stored as the last state and sent as `tovask:update`. A failed check is a
  // state with `error` set, not an error.
  UpdateState check_update();
  // The last finished check's state, or the placeholder before the first.
  UpdateState last() const;
  // Downloads, verifies and starts the installer; returns only on failure (or, where the
  // process is not ended, after the hand-off).
  base::Status install();
  // Body of the updater thread: a check 25 s after the start, then every 6 hours; each newly
  // found version is announced once on the island.
  void watch_loop(std::stop_token stop);
  // Abandons transfers under way; later ones fail at once.
  void stop() { stop_.request_stop(); }

  // The installer's command line for a downloaded package (passive, no questions).
  static std::vector<std::string> installer_argv(const std::filesystem::path& package, std::string_view url);

 private:
  struct Offer {
    std::string version;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
  };
  // The update on offer for this platform, or none when the running version is the latest.
  base::Result<std::optional<Offer>> ask();
  base::Result<std::filesystem::path> store_package(const Offer& offer, const std::string& bytes);

  UpdaterConfig config_;
  Deps deps_;
  base::Result<minisign::PublicKey> key_;
  std::stop_source stop_;

  mutable std::mutex last_mu_;
  std::optional<UpdateState> last_;
  std::mutex announced_mu_;
  std::optional<std::string> announced_;
};

}  // namespace app
