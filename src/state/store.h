// The two files of the application-data folder: library.json (the user's items) and
// config.json (the settings), read once at start-up and written whole after every change.
#pragma once

#include <filesystem>

#include "platform/system.h"
#include "state/app_state.h"
#include "state/secrets.h"

namespace state {

// Builds a fresh record from the folder `dir`: creates library/thumbs (and the folders above),
// reads both files, puts the built-in scenes first and drops items whose file is gone. Never
// fails: a missing file gives the defaults, and a file that cannot be read (or is larger than
// any the system writes) is first kept aside by base::keep_aside, so no later save destroys it.
// When config.json held a key in the clear, or its settings as a list rather than an object
// (that file is kept aside too), the record is saved once at once.
AppStateData load_state(const std::filesystem::path& dir, platform::Files& files);

// Writes library.json and config.json, each to a temporary file that is flushed to the disk and
// then renamed over the old one, library.json first, so a crash leaves either the old or the new
// file, and both renames are on the disk when it returns. library.json is left alone while it is
// the file this record last wrote and the user's items have not changed since; when they have,
// only the items that changed are written out anew, the others keep the text of the last save.
// Only the items the library marked since the last save (item_list.h) are compared. The caller
// holds the AppState lock (or owns an unshared record). A failure is reported on the error stream
// and the other file is still written. A secret key that the platform cannot protect is not
// saved: config.json holds for it what it held before (never the key in the clear), the rest of
// the record is saved, the key stays in force in memory and the next save tries again. The
// answer counts such keys.
UnprotectedKeys save_state(AppStateData& data);

}  // namespace state
