/*
 * Reads the current desktop picture and sets that same value back.
 */
#include "wall/desktop_picture.h"

namespace wall {

void refresh_static_wallpaper(platform::ShellItems& shell_items) {
  (void)shell_items.set_desktop_wallpaper(shell_items.desktop_wallpaper());
}

}  // namespace wall
