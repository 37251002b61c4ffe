/*
 * Looks up a shell window by label and compares the drop targets of its child windows. Both public
 * drop-target functions go through drop_target_gaps, which only reads, so the question and the
 * repair agree on which windows count.
 */
#include "desk/window_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace desk {
using platform::Hwnd;

Hwnd window_hwnd(shell::Shell& shell, std::string_view label) {
  auto h = shell.native_handle(label);
  return h ? *h : 0;
}

namespace {

// The window property in which OLE keeps a window's registered drop target.
constexpr const char* kDropTargetProp = "OleDropTargetInterface";

// The web view's child windows that lack its drop target, and the target; none when it has none.
struct DropTargetGaps {
  std::uintptr_t target = 0;
  std::vector<Hwnd> lacking;
};

DropTargetGaps drop_target_gaps(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  DropTargetGaps gaps;
  const Hwnd top = window_hwnd(shell, label);
  if (!top) return gaps;
  const auto children = windows.enum_child_windows(top);
  // Only the first child of this class is asked, and the search ends there even if it holds no
  // target.
  for (Hwnd h : children)
    if (windows.get_class_name(h) == "Chrome_WidgetWin_0") {
      gaps.target = windows.get_prop(h, kDropTargetProp);
      break;
    }
  // The fresh result has an empty `lacking`, so with no usable target the callers do nothing.
  if (gaps.target == 0 || gaps.target == static_cast<std::uintptr_t>(-1)) return {};
  for (Hwnd h : children) {
    const std::string cls = windows.get_class_name(h);
    if (cls != "Chrome_RenderWidgetHostHWND" && cls != "Intermediate D3D Window" && cls != "Chrome_WidgetWin_1") continue;
    // A child holding some other target counts as lacking too.
    if (windows.get_prop(h, kDropTargetProp) != gaps.target) gaps.lacking.push_back(h);
  }
  return gaps;
}

}  // namespace

void share_drop_target(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  const auto gaps = drop_target_gaps(shell, windows, label);
  // Revoking comes first because Windows refuses to register a drop target on a window that
  // already has one.
  for (Hwnd h : gaps.lacking) {
    (void)windows.revoke_drag_drop(h);
    (void)windows.register_drag_drop(h, gaps.target);
  }
}

bool drop_target_needs_sharing(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  return !drop_target_gaps(shell, windows, label).lacking.empty();
}

}  // namespace desk
