// The simulated Windows desktop: the platform interface implemented over an in-memory model,
// started from a scenario and driven at run time by the control methods below (and by
// apply_control in control.h, their JSON form).
//
// Thread-safe: one mutex guards the model; change callbacks, message callbacks and responders
// run with it released. All handles it gives out carry this process's pid in their upper 32 bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "platform/sim/journal.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_clock.h"

namespace sim {

struct Core;
class PeerDirectory;
class PeerServer;
class SimWindows;
class SimMonitors;
class SimInput;
class SimHotKeys;
class SimRegistry;
class SimProcesses;
class SimFiles;
class SimFileSecurity;
class SimSync;
class SimPower;
class SimMedia;
class SimAudio;
class SimShellItems;
class SimGdi;
class AvLoader;
class SimMediaFrames;
class SimTranscoding;
class SimLibraries;
class SimNotifications;
class SimBluetooth;
class SimVersions;
class SimBrightness;
class SimRadioApi;
class SimWlanApi;
class SimBluetoothApi;
class SimFileDrag;
class SimSystemInfo;

struct SimOptions {
  std::filesystem::path root;             // the simulated C:\ drive
  std::optional<base::Json> scenario;     // nullopt: the built-in default
  // The executable's icon groups: resource id to the bytes of an ICO file. None by default.
  std::map<int, std::vector<std::uint8_t>> icon_groups;
};

// What the shell knows of one file's pictures (set_shell_pictures).
struct ShellPictures {
  bool factory = true;             // false: the file's item gives no image factory
  int width = 0;                   // 0: the shell has no thumbnail of the file
  int height = 0;
  std::vector<std::uint8_t> bgra;  // width * height * 4, rows top to bottom
};

using Responder = std::function<platform::RunOutput(const platform::RunRequest&)>;
using MessageHandler = std::function<void(platform::Hwnd, std::uint32_t, std::uintptr_t, std::intptr_t)>;

class SimPlatform final : public platform::Platform {
 public:
  // Creates the known folders and desktop files under the root, loads the registry and starts
  // listening for other sim processes. Fails for a bad scenario or an unusable root.
  static base::Result<std::unique_ptr<SimPlatform>> create(SimOptions options);
  ~SimPlatform() override;
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  platform::Windows& windows() override;
  platform::Monitors& monitors() override;
  platform::Input& input() override;
  platform::HotKeys& hot_keys() override;
  platform::Registry& registry() override;
  platform::Processes& processes() override;
  platform::Files& files() override;
  platform::Sync& sync() override;
  platform::Power& power() override;
  platform::Media& media() override;
  platform::Audio& audio() override;
  platform::ShellItems& shell_items() override;
  platform::Gdi& gdi() override;
  platform::MediaFrames& media_frames() override;
  platform::Transcoding& transcoding() override;
  platform::Libraries& libraries() override;
  platform::RadioApi& radio_api() override;
  platform::NetworkInformation& network_information() override;
  platform::WlanApi& wlan_api() override;
  platform::BluetoothApi& bluetooth_api() override;
  platform::SystemInfo& system_info() override;

  const std::filesystem::path& root() const;
  // The computer's clocks, which stand still while it sleeps (suspend and resume below).
  base::Clock& clock();

  // ---- what the user does
  // Moves the cursor; `left` presses or releases the left button (a press over one of our
  // windows counts as our input for the foreground rule).
  void set_cursor(platform::Point p, std::optional<bool> left = std::nullopt);
  // The user clicks a window: its top-level window comes to the top (restored when minimised)
  // and becomes the foreground window.
  bool activate(platform::Hwnd h);
  bool move_window(platform::Hwnd h, const platform::Rect& r);
  bool minimize(platform::Hwnd h);
  bool maximize(platform::Hwnd h);
  bool restore(platform::Hwnd h);
  // The application goes full screen over its monitor, or back to its window.
  bool set_fullscreen(platform::Hwnd h, bool on);
  // The user closes a window: an application window goes away; one of ours is sent WM_CLOSE
  // through the message handler.
  base::Status close(platform::Hwnd h);
  // Presses a hot key combination; the id of the registration it matched, if any. A chord that
  // another program holds goes to that program. `repeat`: the keyboard's auto-repeat of a chord
  // held down, which a registration made with MOD_NOREPEAT does not see. The program that gets
  // a hot key may take the foreground, as the user's input.
  std::optional<int> press_hot_key(std::uint32_t modifiers, int vk, bool repeat = false);
  // Another program registers the chord (held) or lets it go; an error when it is ours.
  base::Status hold_hot_key(std::uint32_t modifiers, int vk, bool held);
  // {registered: [{id, modifiers, vk, noRepeat}], held: [{modifiers, vk}]}, for the snapshot.
  base::Json hot_keys_json();

  // ---- what a test or the desktop view changes
  base::Result<platform::Hwnd> add_window(const base::Json& window_spec);  // as in the scenario
  base::Status remove_window(platform::Hwnd h);                            // application windows
  void set_layout(Layout layout);
  Layout layout();
  base::Status set_monitors(const std::vector<MonitorSpec>& monitors);
  void set_foreground_rule(ForegroundRule rule);
  // The charger is plugged in or out, the battery charges or drains, or a battery comes or goes.
  void set_power(const PowerSpec& power);
  PowerSpec power_spec();
  // The computer goes to sleep, and wakes after sleeping `slept` by the wall clock. Each is
  // false when the computer already sleeps, or is already awake.
  bool suspend();
  bool resume(std::chrono::seconds slept);
  // Time goes by at once on the monotonic clock, for a test that would otherwise wait for a long
  // period; false while the computer sleeps.
  bool advance_clock(std::chrono::seconds by);
  // The user picks another desktop picture (the Settings app writes it to the profile too).
  void set_desktop_wallpaper(const std::filesystem::path& path);
  base::Status fail_next(const std::string& op, int count = 1);
  base::Status set_responder(const std::string& program, Responder fn);
  void set_command_line(std::vector<std::string> argv);
  // GetSystemMetrics; SM_CXICON and SM_CYICON start at 32, SM_X/YVIRTUALSCREEN follow the monitors.
  void set_system_metric(int index, int value);
  // The shell's thumbnail of a file (as Explorer would show it), or none with the default record.
  void set_shell_pictures(const std::filesystem::path& file, ShellPictures pictures);
  // Messages sent or posted to our own windows (WM_CLOSE from close(), and any the core sends).
  void set_message_handler(MessageHandler handler);

  // ---- what it shows
  std::vector<JournalRecord> journal(std::uint64_t since = 0);
  base::Json snapshot();
  // The picture the shell gives a file of the user's or the public desktop, size x size, as
  // {width, height, rgba}: base64 of straight red, green, blue, alpha, rows top to bottom.
  base::Result<base::Json> desktop_icon(const std::string& name, bool is_public, int size);
  std::uint64_t subscribe(std::function<void()> fn);
  void unsubscribe(std::uint64_t id);
  std::uint64_t version() const;
  // Icons and bitmaps made through gdi() and not yet released.
  std::size_t live_gdi_objects();

  // The notification database Windows keeps for the user (sim_notifications.h).
  SimNotifications& notifications();
  // An elevated copy of this program (the elevation prompt accepted): the entry it runs, with
  // a view of this computer whose shortcut saves have administrator rights.
  void set_elevated_entry(std::function<int(const std::vector<std::string>& argv, platform::Platform& elevated)> entry);
  // Who may change the drive's files, and what a standard user makes on it (sim_file_security.h).
  SimFileSecurity& file_security();
  // Where this program's image lies, as the computer reports it (/proc/self/exe by default).
  void set_own_image(const std::filesystem::path& image);

  // The Bluetooth devices that the sim's PowerShell lists.
  SimBluetooth& bluetooth();
  // The version resources of the drive's programs.
  SimVersions& versions();
  // The sound outputs behind audio(), and the display brightness the sim's PowerShell reads and sets.
  SimAudio& sound();
  SimBrightness& brightness();
  // Files the user drags over windows (sim_file_drag.h).
  SimFileDrag& file_drag();
  // The figures the system-information reader gives (sim_system_info.h).
  SimSystemInfo& system_figures();
  // The operations of sim_foreground.h.
  base::Result<base::Json> foreground_control(std::string_view op, const base::Json& args);

 private:
  SimPlatform();
  base::Status init(const SimOptions& options, Scenario scenario);
  template <class F>
  bool change(F&& f);

  std::unique_ptr<Core> core_;
  SimClock clock_;
  std::unique_ptr<PeerDirectory> peers_;
  std::unique_ptr<SimWindows> windows_;
  std::unique_ptr<SimMonitors> monitors_;
  std::unique_ptr<SimInput> input_;
  std::unique_ptr<SimHotKeys> hot_keys_;
  std::unique_ptr<SimRegistry> registry_;
  std::unique_ptr<SimProcesses> processes_;
  std::unique_ptr<SimFileSecurity> file_security_;  // before the files areas that use it
  std::unique_ptr<SimFiles> files_;
  std::unique_ptr<SimSync> sync_;
  std::unique_ptr<SimPower> power_;
  std::unique_ptr<SimMedia> media_;
  std::unique_ptr<SimAudio> audio_;
  std::unique_ptr<SimShellItems> shell_items_;
  std::unique_ptr<SimGdi> gdi_;
  std::unique_ptr<AvLoader> av_;  // before the areas that use it
  std::unique_ptr<SimMediaFrames> media_frames_;
  std::unique_ptr<SimTranscoding> transcoding_;
  std::unique_ptr<SimLibraries> libraries_;
  std::unique_ptr<SimNotifications> notifications_;
  std::unique_ptr<SimBluetooth> bluetooth_;
  std::unique_ptr<SimBrightness> brightness_;
  std::unique_ptr<SimRadioApi> radio_api_;
  std::unique_ptr<SimWlanApi> wlan_api_;
  std::unique_ptr<SimBluetoothApi> bluetooth_api_;
  std::unique_ptr<SimFileDrag> file_drag_;
  std::unique_ptr<SimSystemInfo> system_info_;
  std::unique_ptr<SimShellItems> elevated_shell_items_;
  std::unique_ptr<SimFiles> elevated_files_;
  std::unique_ptr<platform::Platform> elevated_view_;
  std::mutex elevated_mu_;
  std::function<int(const std::vector<std::string>&, platform::Platform&)> elevated_entry_;  // under elevated_mu_
  std::unique_ptr<PeerServer> server_;  // last: stops before the areas it calls go away
};

}  // namespace sim
