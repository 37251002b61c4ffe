// The contract suite's target on Linux: the simulated desktop on a temporary drive.
#include <cstdlib>

#include "platform/contract/target.h"
#include "platform/sim/protect.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_shortcuts.h"
#include "test_support/temp_dir.h"

namespace contract {
namespace {

// Puts the simulated platform behind the Target interface that the contract tests use. The
// constructor creates one SimPlatform on a temporary directory, and the accessors hand out that
// sim's services, so a change made through one can show in another. What a user would do by hand,
// such as clicking a window or pressing a hot key, goes to the sim's own calls. The fixture calls
// make_target() for each test, so no test sees the drive of another.
class SimTarget final : public Target {
 public:
  SimTarget() {
    auto s = sim::SimPlatform::create({dir_.path(), std::nullopt});
    // A constructor has no result to carry the error, and every accessor goes through sim_, so a
    // null one must not get past here.
    if (!s) std::abort();
    sim_ = std::move(*s);
    std::filesystem::create_directories(scratch());
  }
  std::string name() const override { return "sim"; }
  platform::Windows& windows() override { return sim_->windows(); }
  platform::Monitors& monitors() override { return sim_->monitors(); }
  platform::Input& input() override { return sim_->input(); }
  platform::HotKeys& hot_keys() override { return sim_->hot_keys(); }
  platform::Registry& registry() override { return sim_->registry(); }
  platform::Processes& processes() override { return sim_->processes(); }
  platform::Files& files() override { return sim_->files(); }
  platform::Power& power() override { return sim_->power(); }
  platform::ShellItems& shell_items() override { return sim_->shell_items(); }
  platform::Libraries& libraries() override { return sim_->libraries(); }
  platform::Audio& audio() override { return sim_->audio(); }
  platform::SystemInfo& system_info() override { return sim_->system_info(); }
  platform::WlanApi& wlan() override { return sim_->wlan_api(); }
  platform::MediaFrames& media_frames() override { return sim_->media_frames(); }

  std::filesystem::path scratch() override { return sim_->root() / "Scratch"; }
  // CONTRACT_SKIP_IF_GAP skips a case when this returns a text; with nullopt the sim has to pass
  // each of them.
  std::optional<std::string> gap(const std::string&) override { return std::nullopt; }
  void click(platform::Hwnd h) override { sim_->activate(h); }
  void press_chord(std::uint32_t modifiers, int vk) override { sim_->press_hot_key(modifiers, vk); }
  base::Status make_shortcut(const std::filesystem::path& lnk, const platform::ShortcutInfo& info) override {
    return sim::write_shortcut_file(lnk, info);
  }
  base::Result<std::string> foreign_blob(const std::string& plain) override {
    // A second user name gives a blob that is properly sealed but under a different identity,
    // which random bytes would not test.
    sim::Protector other(sim_->root() / ".sim" / "users", "Someone Else");
    return other.protect(plain);
  }
  std::filesystem::path media_file(const std::string& name) override {
    return std::filesystem::path(CONTRACT_MEDIA) / name;
  }
  std::filesystem::path child_program() override { return CONTRACT_CHILD; }

 private:
  test_support::TempDir dir_;  // before the sim, which lives on it
  std::unique_ptr<sim::SimPlatform> sim_;
};

}  // namespace

std::unique_ptr<Target> make_target() { return std::make_unique<SimTarget>(); }

}  // namespace contract
