/*
 * Runs the wallpaper library and the video conversion for the pages: setting and clearing
 * wallpapers, importing, thumbnails, renaming, removing, rotating and converting. Short work
 * answers on the loop, and long file work goes into Wait jobs that take what they need by value or
 * refer to the shell and platform, never to the Context. The file pickers answer later through a
 * done callback. Setting, clearing and removing share the ordered task run, so a removal asked for
 * after a set is applied after it.
 */
#include "app/app.h"
#include "app/commands/rows.h"
#include "app/wall_binding.h"
#include "wall/convert_choices.h"
#include "wall/convert_run.h"
#include "wall/ffmpeg_install.h"
#include "wall/import.h"
#include "wall/library.h"
#include "wall/optimizer.h"
#include "wall/rotation.h"
#include "wall/status.h"
#include "wall/thumbs.h"
#include "wall/video_trouble.h"
#include "wall/windows.h"

namespace app::commands {
namespace {

// Gathers what the wall functions need for one call. Without an app the real clock stands in for
// the app's own.
wall::Env env(Context& c) { return wall_env(c.shell, c.platform, c.app ? c.app->clock() : base::real_clock()); }

// Turns a list of items, or its error, into a reply; picking and importing both answer through it,
// so their pages get the same form.
base::Result<Json> items_reply(base::Result<std::vector<state::Item>> r) {
  if (!r) return base::err(r.error());
  return wall::items_json(*r);
}

}  // namespace

// The copying, the look inside each file and the removal of a copy walk files for as long as
// they take: they are waits in the calling window's lane, queued past its bound since the page
// does not ask again, so they hold no task worker and no other window waits for them.
std::vector<Row> wall_rows() {
  return {
      row<form::Index, form::Text>("set_wallpaper", Run::kTaskInOrder, {"monitor", "id"},
                                   [](Context& c, std::uint64_t monitor, std::string id) {
                                     // The monitor comes as an index, and whether it exists is
                                     // left to the callee to judge.
                                     return wall::set_wallpaper(env(c), monitor, id);
                                   }),
      row<form::Index>("clear_wallpaper", Run::kTaskInOrder, {"monitor"},
                       [](Context& c, std::uint64_t monitor) { wall::clear_wallpaper(env(c), monitor); }),
      waiting_row<form::Flag>("pick_files", {"folder"},
                              [](Context& c, bool folder, Done done) {
                                // The handler returns without a reply, and the page gets its
                                // answer when the callback calls done. The callback keeps its own
                                // copy of done because it can run after this handler has ended.
                                wall::pick_files(env(c), folder, lane_starter(c),
                                                 [done](auto items) { done(items_reply(std::move(items))); });
                              }),
      wait_row<form::TextList>(
          "import_paths", {"paths"},
          [](Context& c, std::vector<std::string> paths) -> Deferred {
            // On the right of the capture env is the function above; on the left it is the job's
            // own value, built now while c is still valid.
            return Wait([env = env(c), paths = std::move(paths)] {
              return items_reply(wall::import_wallpapers(env, paths));
            });
          },
          WaitLanes::Overflow::kQueue),
      wait_row<form::Text>(
          "native_thumb", {"id"},
          [](Context& c, std::string id) -> Deferred {
            // The job already has a wait lane to itself, so run_here is passed as the way to run
            // the work.
            return Wait([&shell = c.shell, &platform = c.platform, id = std::move(id)] {
              return wall::native_thumb(shell, platform, run_here, id);
            });
          },
          WaitLanes::Overflow::kQueue),
      row<form::Text, form::Text>("save_thumb", Run::kLoop, {"id", "data"},
                                  [](Context& c, std::string id, std::string data) {
                                    return wall::save_thumb(c.shell, id, data);
                                  }),
      // Out of the library in its place among the settings changes; the copy goes afterwards.
      wait_row<form::Text>(
          "remove_item", {"id"},
          [](Context& c, std::string id) -> Deferred {
            // This part runs in the handler, in the ordered run named at the end of the row, and
            // only the deletion is put off. If the item cannot be taken out, the error is the
            // reply and no file is touched.
            auto files = wall::take_out_item(env(c), id);
            if (!files) return base::Result<Json>(base::err(files.error()));
            // The item has left the library by now, so the reply is null once the removal returns,
            // whatever became of the files.
            return Wait([files = std::move(*files)]() -> base::Result<Json> {
              wall::remove_item_files(files);
              return Json(nullptr);
            });
          },
          WaitLanes::Overflow::kQueue, Run::kTaskInOrder),
      row<form::Text, form::Text>("rename_item", Run::kLoop, {"id", "name"},
                                  [](Context& c, std::string id, std::string name) {
                                    return wall::rename_item(env(c), id, name);
                                  }),
      row<form::Text>("toggle_favorite", Run::kLoop, {"id"},
                      [](Context& c, std::string id) { return Json(wall::toggle_favorite(env(c), id)); }),
      row<>("toggle_pause", Run::kLoop, {}, [](Context& c) { return Json(wall::toggle_pause_all(env(c))); }),
      row<>("rotate_now", Run::kLoop, {}, [](Context& c) { wall::rotate_wallpapers(env(c)); }),
      row<>("optimize_videos", Run::kLoop, {}, [](Context& c) { return Json(wall::optimize_videos(env(c))); }),
      row<>("install_ffmpeg", Run::kLoop, {}, [](Context& c) { return wall::install_ffmpeg(c.platform.processes()); }),
      row<form::TextList>("convert_options", Run::kLoop, {"paths"},
                          [](Context& c, std::vector<std::string> paths) {
                            return wall::convert_options_json(wall::convert_options(c.platform, paths));
                          }),
      row<form::TextList, form::Text>("convert_start", Run::kLoop, {"paths", "format"},
                                      [](Context& c, std::vector<std::string> paths, std::string format) {
                                        // Both arguments are handed over by move and must not be
                                        // used after this.
                                        return wall::convert_start(c.shell, c.platform, std::move(paths),
                                                                   std::move(format));
                                      }),
      row<>("convert_cancel", Run::kLoop, {}, [](Context& c) { wall::convert_cancel(c.shell); }),
      waiting_row<>("convert_pick", {}, [](Context& c, Done done) {
        // Like pick_files, this answers through done. An empty list is sent as an ordinary reply,
        // not as an error.
        wall::convert_pick(c.shell, [done](std::vector<std::string> picked) { done(Json(std::move(picked))); });
      }),
      row<form::Text>("reveal_file", Run::kLoop, {"path"},
                      [](Context& c, std::string path) { return wall::reveal_file(c.platform.processes(), path); }),
      // The page names itself, but only the label the shell bound to the caller counts.
      row<form::Text>("wall_ready", Run::kLoop, {"label"},
                      [](Context& c, std::string) { return wall::wall_ready(c.shell, c.label); }),
      // Only the wallpaper window that shows the video may report it.
      row<form::Text>("wall_video_failed", Run::kLoop, {"id"},
                      [](Context& c, std::string id) { return wall::wall_video_failed(env(c), c.label, id); }),
  };
}

}  // namespace app::commands
