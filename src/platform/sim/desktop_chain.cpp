// The desktop's own windows: Progman with the icon view, and the WorkerW that 0x052C creates
// in the layout of the Windows version the scenario stands for.
#include <algorithm>

#include "platform/sim/window_model.h"

namespace sim {
using platform::Hwnd;
namespace ws = platform::ws;
namespace ws_ex = platform::ws_ex;

bool WindowModel::in_desktop_chain(Hwnd h) const {
  // Starts at the window itself and climbs through its parents, so a window of ours placed inside
  // the desktop counts as well. A handle that get() answers with null gives false.
  for (const Window* w = get(h); w; w = w->parent ? get(w->parent) : nullptr)
    if (w->role == Role::kProgman || w->role == Role::kDefView || w->role == Role::kFolderView ||
        w->role == Role::kWorkerW)
      return true;
  return false;
}

void WindowModel::build_chain() {
  worker_spawned_ = false;
  // In this layout nothing sets progman_, so it must already be 0, as clear_chain leaves it;
  // spawn_worker then refuses.
  if (layout_ == Layout::kNoProgman) return;
  const auto vs = virtual_screen();
  Window progman;
  progman.role = Role::kProgman;
  progman.class_name = "Progman";
  progman.title = "Program Manager";
  progman.pid = shell_pid_;
  progman.exe = shell_exe_;
  progman.rect = progman.normal = vs;
  progman.style = ws::kPopup | ws::kVisible | ws::kClipSiblings | ws::kClipChildren;
  progman.ex_style = ws_ex::kToolWindow;
  if (layout_ == Layout::kNewer) progman.ex_style |= ws_ex::kNoRedirectionBitmap;
  progman.hwnd = new_handle();
  progman_ = progman.hwnd;
  const Hwnd pm = insert(std::move(progman), true);

  Window defview;
  defview.role = Role::kDefView;
  defview.class_name = "SHELLDLL_DefView";
  defview.pid = shell_pid_;
  defview.exe = shell_exe_;
  defview.parent = pm;
  defview.rect = defview.normal = vs;
  defview.style = ws::kChild | ws::kVisible | ws::kClipSiblings | ws::kClipChildren;
  const Hwnd dv = insert(std::move(defview), false);

  Window folder;
  folder.role = Role::kFolderView;
  folder.class_name = "SysListView32";
  folder.title = "FolderView";
  folder.pid = shell_pid_;
  folder.exe = shell_exe_;
  folder.parent = dv;
  folder.rect = folder.normal = vs;
  folder.style = ws::kChild | ws::kVisible | ws::kClipSiblings;
  insert(std::move(folder), false);
}

void WindowModel::clear_chain(std::vector<Hwnd>* orphans) {
  // The handles are gathered first, since the steps below alter the top-level list they come from.
  std::vector<Hwnd> chain;
  for (Hwnd t : top_) {
    const Role r = windows_.at(t).role;
    if (r == Role::kProgman || r == Role::kWorkerW) chain.push_back(t);
  }
  // Our own windows inside the desktop keep their place on the screen as top-level windows.
  for (Hwnd c : chain)
    for (Hwnd d : descendants(c)) {
      Window& w = windows_.at(d);
      // Moves the outermost of our nested windows only: with our A inside a WorkerW and our B
      // inside A, A becomes top-level and B stays its child.
      if (w.role != Role::kOwn || windows_.at(w.parent).role == Role::kOwn) continue;
      unlink(w);
      w.parent = 0;
      insert_top_level(d, top_.size());
      if (orphans) orphans->push_back(d);
    }
  // Comes after the loop above, so that our windows are no longer under a chain window when it is
  // destroyed.
  for (Hwnd c : chain) destroy(c);
  progman_ = 0;
  worker_spawned_ = false;
}

std::vector<Hwnd> WindowModel::set_layout(Layout layout) {
  std::vector<Hwnd> orphans;
  clear_chain(&orphans);
  // Must change between the two calls: build_chain reads it to choose Progman's style, or to build
  // nothing.
  layout_ = layout;
  build_chain();
  return orphans;
}

bool WindowModel::spawn_worker(Hwnd target) {
  // The first test keeps a zero target from matching a progman_ that is itself zero.
  if (!progman_ || target != progman_) return false;
  // A repeated request succeeds without adding more windows, until the chain is cleared or
  // rebuilt.
  if (worker_spawned_) return true;
  worker_spawned_ = true;
  const auto vs = virtual_screen();
  Window worker;
  worker.role = Role::kWorkerW;
  worker.class_name = "WorkerW";
  worker.pid = shell_pid_;
  worker.exe = shell_exe_;
  worker.rect = worker.normal = vs;
  if (layout_ == Layout::kNewer) {
    worker.parent = progman_;
    worker.style = ws::kChild | ws::kVisible | ws::kClipSiblings | ws::kClipChildren;
    insert(std::move(worker), true);  // below the icon view
    return true;
  }
  worker.style = ws::kPopup | ws::kVisible | ws::kClipSiblings | ws::kClipChildren;
  worker.ex_style = ws_ex::kToolWindow;
  // Copied before `worker` is moved from; this layout has two WorkerW windows with the same
  // attributes.
  Window empty = worker;
  const Hwnd icons = insert(std::move(worker), true);  // just above Progman
  auto& pm_kids = windows_.at(progman_).children;
  auto dv = std::find_if(pm_kids.begin(), pm_kids.end(), [&](Hwnd c) { return windows_.at(c).role == Role::kDefView; });
  if (dv != pm_kids.end()) {
    // The handle is read out before the erase makes `dv` invalid. The child lists and the parent
    // handle describe the same link, so all three change together.
    const Hwnd defview = *dv;
    pm_kids.erase(dv);
    windows_.at(defview).parent = icons;
    windows_.at(icons).children.insert(windows_.at(icons).children.begin(), defview);
  }
  insert(std::move(empty), true);  // between the icons' WorkerW and Progman
  return true;
}

}  // namespace sim
