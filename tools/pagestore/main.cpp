// qb_pagestore: compresses every file below a folder into a C++ source with static tables.
//
//   qb_pagestore --folder DIR --function NAME --source OUT.cpp --header OUT.h
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/file.h"
#include "pagestore/emit_source.h"
#include "pagestore/store_builder.h"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "qb_pagestore: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  // Arguments are read in pairs, so a last flag without a value ends in the usage text. A repeated
  // flag keeps its last value.
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc || !flag.starts_with("--"))
      return fail("usage: --folder DIR --function NAME --source OUT.cpp --header OUT.h");
    args[flag.substr(2)] = argv[i + 1];
  }
  for (const char* need : {"folder", "function", "source", "header"})
    if (!args.contains(need)) return fail(std::string("missing --") + need);
  // All four required names are present by now, so any other size means there is an extra one.
  if (args.size() != 4) return fail("unknown argument");
  // The name is pasted into generated code, so it is checked before any work on the folder starts.
  if (!pagestore::valid_function_name(args["function"]))
    return fail("not a C++ function name: " + args["function"]);

  auto files = pagestore::collect_folder(args["folder"]);
  if (!files) return fail(files.error());
  auto store = pagestore::build_store(*files);
  if (!store) return fail(store.error());

  const std::filesystem::path header = args["header"];
  // The store is complete at this point; a failure while collecting or compressing leaves both
  // output files untouched.
  auto written = base::write_file_atomic(header, pagestore::emit_header(args["function"]));
  if (!written) return fail(written.error());
  written = base::write_file_atomic(
      args["source"],
      pagestore::emit_source(*store, args["function"], header.filename().string()));
  if (!written) return fail(written.error());
  return 0;
}
