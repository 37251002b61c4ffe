// Registry, processes, known folders, data protection and the single-instance mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "platform/types.h"

namespace platform {

// ---------------------------------------------------------------- registry

// kClassesRoot is HKEY_CLASSES_ROOT: the user's Software\Classes over the machine's.
enum class Hive { kCurrentUser, kLocalMachine, kClassesRoot };

enum class RegType : std::uint32_t { kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11 };

struct RegValue {
  RegType type = RegType::kSz;
  std::variant<std::string, std::uint32_t, std::uint64_t, std::vector<std::uint8_t>, std::vector<std::string>> data;

  static RegValue sz(std::string s) { return {RegType::kSz, std::move(s)}; }
  static RegValue dword(std::uint32_t v) { return {RegType::kDword, v}; }
  static RegValue qword(std::uint64_t v) { return {RegType::kQword, v}; }
  static RegValue binary(std::vector<std::uint8_t> b) { return {RegType::kBinary, std::move(b)}; }
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

// Key paths use backslashes ("Software\\Microsoft\\Windows\\CurrentVersion\\Run") and are matched
// without regard to case, as Windows does.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool key_exists(Hive hive, const std::string& key) = 0;
  virtual base::Result<RegValue> get_value(Hive hive, const std::string& key, const std::string& name) = 0;
  // Creates the key when missing.
  virtual base::Status set_value(Hive hive, const std::string& key, const std::string& name, const RegValue& value) = 0;
  virtual base::Status delete_value(Hive hive, const std::string& key, const std::string& name) = 0;
  virtual base::Status delete_tree(Hive hive, const std::string& key) = 0;
  virtual std::vector<std::string> enum_keys(Hive hive, const std::string& key) = 0;
  virtual std::vector<std::pair<std::string, RegValue>> enum_values(Hive hive, const std::string& key) = 0;
};

// ---------------------------------------------------------------- processes

struct RunRequest {
  std::vector<std::string> argv;  // argv[0] is the program, as the core names it ("reg", "ffmpeg.exe")
  std::optional<std::filesystem::path> cwd;
  std::optional<std::string> stdin_data;
  bool capture = true;            // false: inherit the parent's streams
  bool discard = false;           // with capture false: all three streams on the null device
  bool no_window = true;          // CREATE_NO_WINDOW
  std::uint32_t timeout_ms = 0;   // 0: wait for ever
};

struct RunOutput {
  int exit_code = 0;
  std::string out;
  std::string err;
  bool timed_out = false;
};

// A started child whose standard output and error are read as they come.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual Pid pid() const = 0;
  // Reads what is there, blocking until some output, end of stream (empty optional) or error.
  virtual std::optional<std::string> read_stdout() = 0;
  virtual std::optional<std::string> read_stderr() = 0;
  virtual int wait() = 0;
  virtual void kill() = 0;
};

struct ProcessEntry {
  Pid pid = 0;
  Pid parent = 0;
  std::string exe_name;               // "explorer.exe"
  std::filesystem::path image_path;   // full path, when known
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Starts, waits and collects; the program is found as Windows would (PATH, then the sim's
  // stand-ins of Windows programs).
  virtual base::Result<RunOutput> run(const RunRequest& req) = 0;
  // Starts without waiting (ShellExecute or a detached CreateProcess); `no_window` adds
  // CREATE_NO_WINDOW. The command line is built by base::windows_command_line.
  virtual base::Result<Pid> spawn_detached(const std::vector<std::string>& argv, bool no_window = false) = 0;
  // The same start for a program that reads its own command line: CreateProcessW(nullptr,
  // lpCommandLine) with lpCommandLine the program, quoted as an argument would be, a blank and
  // `arguments` exactly as given, nothing quoted or escaped: explorer /select,"C:\a b.txt".
  virtual base::Result<Pid> spawn_detached_verbatim(const std::string& program, const std::string& arguments,
                                                    bool no_window = false) = 0;
  virtual base::Result<std::unique_ptr<ChildProcess>> start_piped(const RunRequest& req) = 0;
  // ShellExecuteW(no owner, "open", target, parameters, directory, SW_SHOWNORMAL) on a file,
  // folder, program or URL; empty strings are passed as empty strings. An error when it
  // answers 32 or less.
  virtual base::Status shell_open(const std::string& target, const std::string& parameters,
                                  const std::string& directory) = 0;
  // IApplicationActivationManager::ActivateForFile(app_id, the files as one shell-item array,
  // "open"): the packaged application opens the files. Its process id, or the failure with its
  // HRESULT (an application that is not installed, a file that is not there).
  virtual base::Result<Pid> activate_for_files(const std::string& app_id, const std::vector<std::string>& files) = 0;
  virtual std::vector<ProcessEntry> list() = 0;
  virtual std::optional<std::filesystem::path> image_path(Pid pid) = 0;
  // GetApplicationUserModelId of a packaged process; nothing for others or when it cannot be opened.
  virtual std::optional<std::string> app_user_model_id(Pid pid) = 0;
  virtual bool terminate(Pid pid, int exit_code) = 0;
  virtual Pid current_pid() = 0;
  virtual std::vector<std::string> command_line() = 0;
  // RegisterApplicationRestart.
  virtual base::Status register_restart(const std::string& args) = 0;
  // ShellExecuteExW with the verb "runas" (the elevation prompt), SEE_MASK_NOCLOSEPROCESS and
  // SW_HIDE; waits for the program without a time limit and answers its exit code as a signed
  // 32-bit number (0 when it cannot be read). An error when the user declines or it cannot start.
  virtual base::Result<int> run_elevated(const std::filesystem::path& exe, const std::string& parameters) = 0;
};

// ---------------------------------------------------------------- folders, protection, mutex

enum class KnownFolder {
  kProfile,
  kRoamingAppData,
  kLocalAppData,
  kDesktop,
  kPublicDesktop,
  kDocuments,
  kDownloads,
  kPictures,
  kMusic,
  kVideos,
  kProgramData,
  kPrograms,        // the user's Start menu programs
  kCommonPrograms,  // all users' Start menu programs
  kProgramFiles,
  kWindows,
  kSystem,
};

class Files {
 public:
  virtual ~Files() = default;
  // SHGetKnownFolderPath.
  virtual base::Result<std::filesystem::path> known_folder(KnownFolder id) = 0;
  // CryptProtectData / CryptUnprotectData in the current user's scope.
  virtual base::Result<std::string> protect(const std::string& plain) = 0;
  virtual base::Result<std::string> unprotect(const std::string& blob) = 0;
  // The user's display language (GetUserDefaultUILanguage as a locale name, "es-ES").
  virtual std::string ui_language() = 0;
  virtual std::string user_name() = 0;
  // Whether a user without administrator rights may change the file, or create, replace or
  // delete files in the folder (its security descriptor grants that to such users, or such a
  // user owns it); an error when it cannot be read.
  virtual base::Result<bool> users_can_write(const std::filesystem::path& path) = 0;
  // SetNamedSecurityInfoW with OWNER_, DACL_ and PROTECTED_DACL_SECURITY_INFORMATION: the owner
  // becomes BUILTIN\Administrators, and the folder's DACL, inheriting nothing from its parent,
  // grants full control to SYSTEM and Administrators and read and execute to Users, passed on to
  // everything in it. Needs administrator rights.
  virtual base::Status restrict_to_administrators(const std::filesystem::path& folder) = 0;
  // GetNamedSecurityInfoW's owner: whether it is BUILTIN\Administrators or SYSTEM, which a user
  // without administrator rights cannot make the owner of anything.
  virtual base::Result<bool> owned_by_administrators(const std::filesystem::path& path) = 0;
  // An environment variable of the user's session; none when it is not set.
  virtual std::optional<std::string> environment_variable(const std::string& name) = 0;
};

// A named kernel mutex held for as long as the handle lives.
class MutexHandle {
 public:
  virtual ~MutexHandle() = default;
};

struct MutexResult {
  std::unique_ptr<MutexHandle> handle;  // null when the mutex could not be made
  bool already_exists = false;          // GetLastError() == ERROR_ALREADY_EXISTS
};

class Sync {
 public:
  virtual ~Sync() = default;
  // CreateMutexW(nullptr, TRUE, name); works across processes.
  virtual MutexResult create_mutex(const std::string& name) = 0;
};

// ---------------------------------------------------------------- run-time libraries

// A system library loaded at run time; it stays loaded while this object lives.
class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;
  // GetProcAddress: the exported function's address, null when there is none.
  virtual void* proc_address(const char* name) = 0;
};

class Libraries {
 public:
  virtual ~Libraries() = default;
  // LoadLibraryW with a system library's file name ("winsqlite3.dll").
  virtual base::Result<std::unique_ptr<LoadedLibrary>> load_library(const std::string& name) = 0;
};

}  // namespace platform
