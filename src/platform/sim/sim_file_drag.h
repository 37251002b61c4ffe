// Files the user drags across the screen with the left button held (OLE drag and drop): the
// window under the pointer is told when the files come over it, move on it, are let go on it
// or leave it. Windows that let clicks through are passed over, as WindowFromPoint does.
//
//   drag_files {paths, x, y, drop?, cancel?}   -> {hwnd: string|null}
//     moves the files to (x, y) with the button held; `drop` lets them go there and `cancel`
//     (no point needed) ends the drag where it is; hwnd is the top-level window under them
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/types.h"

namespace sim {

class SimPlatform;

struct FileDragEvent {
  enum class Phase { kEnter, kOver, kDrop, kLeave };
  Phase phase = Phase::kOver;
  platform::Hwnd hwnd = 0;  // the top-level window
  std::vector<std::string> paths;
  platform::Point screen{};  // the pointer, in physical screen pixels
};

using FileDragHandler = std::function<void(const FileDragEvent&)>;

class SimFileDrag {
 public:
  // Told of every event, without any sim lock held.
  void set_handler(FileDragHandler handler);
  // One step of a drag (nullopt `at`: cancel it); the top-level window under the files (0: none).
  platform::Hwnd step(SimPlatform& sim, std::vector<std::string> paths, std::optional<platform::Point> at, bool drop);

 private:
  std::mutex mu_;
  FileDragHandler handler_;
  platform::Hwnd over_ = 0;
  std::vector<std::string> paths_;
};

// The drag operation; nullopt for any other.
std::optional<base::Result<base::Json>> apply_file_drag_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
