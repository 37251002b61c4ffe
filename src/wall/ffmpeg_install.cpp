/*
 * Starts a detached console that runs winget, and turns to the download page only when that start
 * fails. What winget does inside the console is not seen here.
 */
#include "wall/ffmpeg_install.h"

#include "state/lang.h"

namespace wall {

std::vector<std::string> ffmpeg_console_argv() {
  const std::string title(state::pick_text({"Install FFmpeg", "Instalar FFmpeg", "Installer FFmpeg"}));
  const std::string done(state::pick_text({"Done. You can close this window.", "Listo. Ya puedes cerrar esta ventana.",
                                           "Termine. Vous pouvez fermer cette fenetre."}));
  const std::string command = std::string("winget install --id ") + kFfmpegWingetId +
                              " -e --source winget && echo. && echo " + done;
  // start takes the title before the program; /k keeps the console open so its output can be read.
  return {"cmd", "/c", "start", title, "cmd", "/k", command};
}

base::Status install_ffmpeg(platform::Processes& processes) {
  if (processes.spawn_detached(ffmpeg_console_argv())) return {};
  QB_TRY_OK(processes.spawn_detached({"explorer", kFfmpegDownloadPage}));
  return {};
}

}  // namespace wall
