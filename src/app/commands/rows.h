// The rows of the command table, one list per subsystem; table.cpp joins them.
#pragma once

#include <vector>

#include "app/commands/table.h"

namespace app::commands {

std::vector<Row> app_rows();      // start-up, quit, shared state, settings and language
std::vector<Row> wall_rows();     // wallpapers
std::vector<Row> isla_rows();     // island, media, notifications and quick actions
std::vector<Row> notif_rows();    // the notification mirror
std::vector<Row> media_rows();    // now playing, media control and the music apps
std::vector<Row> dock_rows();     // dock and taskbar
std::vector<Row> control_rows();  // menu bar and control centre
std::vector<Row> spot_rows();     // launcher, start panel, widgets and online data
std::vector<Row> notchx_rows();   // the island's weather and connected devices
std::vector<Row> actions_rows();  // the island's quick button and the Mac edition's commands
std::vector<Row> ai_rows();       // the launcher's AI question
std::vector<Row> control_net_rows();  // the control centre's Wi-Fi and Bluetooth devices
std::vector<Row> start_rows();    // the start panel
std::vector<Row> taskbar_rows();  // the taskbar's colours and the desktop's icons
std::vector<Row> menubar_rows();  // the menu bar
std::vector<Row> widgets_rows();  // the desktop widgets: zones, editor, battery, statistics, online data

}  // namespace app::commands
