// The top-level application windows open right now, each under the application key of the
// process it belongs to.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace dock {

// "shell:AppsFolder\" before an application user-model id makes an application key.
inline constexpr const char* kAppsFolderPrefix = "shell:AppsFolder\\";

struct AppWindow {
  std::string key;
  platform::Hwnd hwnd = 0;
  platform::Pid pid = 0;
  friend bool operator==(const AppWindow&, const AppWindow&) = default;
};

// The keys of the processes the last listing saw, so that only new processes are opened. A
// process id is taken again only after its process ended, and all its windows with it, so a key
// is trusted only while its process still shows one of the windows it was last listed with; a
// process showing none of them is asked again. Its lock is held for one whole listing.
class AppKeyCache {
 public:
  std::size_t size();

 private:
  friend std::vector<AppWindow> list_app_windows(platform::Platform&, AppKeyCache&, std::optional<platform::Hwnd>);
  struct Entry {
    std::string key;
    std::vector<platform::Hwnd> windows;  // listed under the process last time
  };
  std::mutex mu_;
  std::unordered_map<platform::Pid, Entry> keys_;
  // The listings made at the desktop generation `listed_at_`, by the window kept in them: the
  // answer again while the generation holds and the processes that gave no key still give none.
  struct Listing {
    std::optional<platform::Hwnd> keep;
    std::vector<AppWindow> windows;
    std::vector<platform::Pid> unkeyed;
  };
  std::optional<std::uint64_t> listed_at_;
  std::vector<Listing> listings_;
};

// The process a window counts for: a hosted application's frame ("ApplicationFrameWindow")
// counts for the hosted process, nothing while that is suspended; any other window for its own.
std::optional<platform::Pid> window_app_pid(platform::Windows& windows, platform::Hwnd h);

// "shell:AppsFolder\<id>" of a packaged process, else the full path of its executable; nothing
// when the process cannot be queried.
std::optional<std::string> process_app_key(platform::Platform& platform, platform::Pid pid);

// The listed windows in z-order, top first: visible, titled, application windows (not tool,
// owned or no-activate ones, unless marked as application windows), not cloaked, not the
// desktop's or taskbar's, not of this process except `keep`. A hosted application's frame is
// listed under the hosted process. Windows whose process gives no key are left out. While the
// desktop has not changed since a listing, that listing is given again.
std::vector<AppWindow> list_app_windows(platform::Platform& platform, AppKeyCache& cache,
                                        std::optional<platform::Hwnd> keep);

// The shell's one AppKeyCache, made on first use.
std::shared_ptr<AppKeyCache> app_key_cache(shell::Shell& shell);

}  // namespace dock
