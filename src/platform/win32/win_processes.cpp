/*
 * Starts, watches, lists and ends Windows processes, and hands targets to the shell to open.
 * Direct starts meet in create, the one caller of CreateProcessW; start sits above it, picks the
 * child's streams from the request, and serves both run and start_piped. A run blocks until the
 * child has ended and its output is gathered, while start_piped returns an object through which
 * the caller reads, waits or kills. Opening, elevated runs and app activation go through the shell
 * or COM instead, after a call to ensure_sta.
 */
#include "platform/win32/win_processes.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/win_command_line.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;

// One end of an anonymous pipe that the child inherits, the other kept here.
struct Pipe {
  Handle ours, theirs;
};

// child_reads is true for the child's stdin, where it gets the read end and we keep the write end.
base::Result<Pipe> make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &sa, 0)) return base::err(last_error_text("CreatePipe"));
  Pipe p;
  p.ours.reset(child_reads ? w : r);
  p.theirs.reset(child_reads ? r : w);
  // A child that held a copy of our end of its own stdin would never see that stream end.
  SetHandleInformation(p.ours.get(), HANDLE_FLAG_INHERIT, 0);
  return p;
}

Handle null_device(bool write) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return Handle(CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                            OPEN_EXISTING, 0, nullptr));
}

// A pipe ends only once every copy of its write end is closed, so our copy of the child's end must
// be gone first, or this blocks for good.
std::string read_all(HANDLE h) {
  std::string out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

// Stops at the first failed write, as when the child exits before taking all its input. Chunks
// keep the length within a DWORD: 150000 bytes go as 65536, 65536 and 18928.
void write_all(HANDLE h, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 16));
    if (!WriteFile(h, data.data() + done, chunk, &n, nullptr)) break;
    done += n;
  }
}

struct Started {
  Handle process;
  DWORD pid = 0;
  Handle in, out, err;  // our ends, when captured
};

// CreateProcessW of `command_line`; the child inherits exactly the three standard handles given
// (none when null), so that parallel starts do not leak each other's pipes into their children.
base::Result<Started> create(const std::string& command_line, const std::optional<fs::path>& cwd, DWORD flags,
                             HANDLE in, HANDLE out, HANDLE err) {
  // CreateProcessW may write into its command line, so it needs a buffer of our own.
  std::wstring cmd = wide(command_line);
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  std::vector<char> attr_buf;
  HANDLE inherit[3] = {in, out, err};
  const bool std_handles = in || out || err;
  if (std_handles) {
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = in;
    si.StartupInfo.hStdOutput = out;
    si.StartupInfo.hStdError = err;
    SIZE_T size = 0;
    // Expected to fail: it only reports the size that the real call below needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attr_buf.resize(size);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buf.data());
    if (!InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size))
      return base::err(last_error_text("InitializeProcThreadAttributeList"));
    // The same handle may stand for two streams; the list must name each once.
    int count = 0;
    // Nulls are skipped and the rest packed at the front. A discarded run has in A and both out
    // and err B, so the list is A, B and count is 2.
    for (HANDLE h : {in, out, err})
      if (h && std::find(inherit, inherit + count, h) == inherit + count) inherit[count++] = h;
    // The attribute keeps a pointer to inherit, so the array has to live until the list is
    // deleted.
    UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit, count * sizeof(HANDLE),
                              nullptr, nullptr);
    // Without this flag the attribute list is ignored and the child would inherit every
    // inheritable handle of this process.
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION pi{};
  const std::wstring dir = cwd ? cwd->wstring() : std::wstring();
  const BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, std_handles, flags | CREATE_UNICODE_ENVIRONMENT,
                                 nullptr, cwd ? dir.c_str() : nullptr, &si.StartupInfo, &pi);
  // Read before the attribute list is deleted, as that call may change the last error.
  const DWORD e = GetLastError();
  if (std_handles) DeleteProcThreadAttributeList(si.lpAttributeList);
  if (!ok) return base::err(error_text("the program could not start: " + command_line, e));
  CloseHandle(pi.hThread);
  Started s;
  s.process.reset(pi.hProcess);
  s.pid = pi.dwProcessId;
  return s;
}

// Starts `req` with its streams as asked; captured ends are ours in the result.
base::Result<Started> start(const platform::RunRequest& req) {
  if (req.argv.empty()) return base::err("no program to start");
  const DWORD flags = req.no_window ? CREATE_NO_WINDOW : 0;
  const std::string line = base::windows_command_line(req.argv);
  // capture is tested first, so discard has no effect on a captured run.
  if (!req.capture) {
    if (!req.discard) return create(line, req.cwd, flags, nullptr, nullptr, nullptr);
    Handle in = null_device(false), out = null_device(true);
    return create(line, req.cwd, flags, in.get(), out.get(), out.get());
  }
  QB_TRY(out, make_pipe(false));
  QB_TRY(err, make_pipe(false));
  Handle child_in;
  Handle our_in;
  if (req.stdin_data) {
    QB_TRY(in, make_pipe(true));
    child_in = std::move(in->theirs);
    our_in = std::move(in->ours);
  } else {
    // With no input given, the child sees the end of its stdin at once instead of waiting for it.
    child_in = null_device(false);
  }
  QB_TRY(s, create(line, req.cwd, flags, child_in.get(), out->theirs.get(), err->theirs.get()));
  s->in = std::move(our_in);
  s->out = std::move(out->ours);
  s->err = std::move(err->ours);
  // The child's ends close with the locals on return. Were one kept open here, the readers would
  // not see the output end when the child exits.
  return std::move(*s);
}

// Codes above the int range turn negative: 0xC0000005 comes out as -1073741819.
int exit_code_of(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

class WinChild final : public platform::ChildProcess {
 public:
  WinChild(Started s, std::optional<std::string> input) : s_(std::move(s)) {
    if (s_.in) {
      // The thread takes the handle over and closes it after the last byte, which is the child's
      // end of input. It is a thread because the child may fill its output pipe before it reads.
      // input has a value whenever s_.in is set, as both come from stdin_data.
      writer_ = std::thread([h = s_.in.release(), data = std::move(*input)] {
        write_all(h, data);
        CloseHandle(h);
      });
    }
  }
  // A child not waited for is ended with its handle, as the sim's are.
  ~WinChild() override {
    // The kill comes before the join: a writer stuck on a full pipe returns only when the child's
    // read end is gone.
    if (!waited_) kill();
    if (writer_.joinable()) writer_.join();
  }
  platform::Pid pid() const override { return s_.pid; }
  std::optional<std::string> read_stdout() override { return read(s_.out.get()); }
  std::optional<std::string> read_stderr() override { return read(s_.err.get()); }
  // Does not drain the output: a child blocked on a full pipe does not exit, so the caller has to
  // keep reading.
  int wait() override {
    WaitForSingleObject(s_.process.get(), INFINITE);
    waited_ = true;
    return exit_code_of(s_.process.get());
  }
  void kill() override { TerminateProcess(s_.process.get(), 1); }

 private:
  // Gives a piece of up to 4096 bytes, which may split a line or a character. End of stream, a
  // failed read and a stream that was not captured all give nullopt.
  static std::optional<std::string> read(HANDLE h) {
    char buf[4096];
    DWORD n = 0;
    if (!h || !ReadFile(h, buf, sizeof buf, &n, nullptr) || n == 0) return std::nullopt;
    return std::string(buf, n);
  }
  Started s_;
  std::thread writer_;
  std::atomic<bool> waited_{false};
};

}  // namespace

base::Result<platform::RunOutput> WinProcesses::run(const platform::RunRequest& req) {
  QB_TRY(s, start(req));
  platform::RunOutput out;
  // Input and both outputs are served at once, since a child blocked on one full pipe would stop
  // serving the others.
  std::thread writer, out_reader, err_reader;
  if (s->in) writer = std::thread([&] {
    write_all(s->in.get(), *req.stdin_data);
    // Closing our end marks the end of input; a child that reads to the end would wait for it.
    s->in.reset();
  });
  if (s->out) out_reader = std::thread([&] { out.out = read_all(s->out.get()); });
  if (s->err) err_reader = std::thread([&] { out.err = read_all(s->err.get()); });
  // A timeout of 0 means no limit.
  const DWORD limit = req.timeout_ms ? req.timeout_ms : INFINITE;
  if (WaitForSingleObject(s->process.get(), limit) == WAIT_TIMEOUT) {
    out.timed_out = true;
    // The wait after the kill lets the process finish, so that its exit code, the 1 given here,
    // can be read; timed_out tells it from a program's own 1.
    TerminateProcess(s->process.get(), 1);
    WaitForSingleObject(s->process.get(), INFINITE);
  }
  out.exit_code = exit_code_of(s->process.get());
  // The threads write into out and refer to locals, so all have to end before the return.
  if (writer.joinable()) writer.join();
  if (out_reader.joinable()) out_reader.join();
  if (err_reader.joinable()) err_reader.join();
  return out;
}

// The child outlives the handle closed on return. Its own process group keeps our console's Ctrl+C
// from it.
base::Result<platform::Pid> WinProcesses::spawn_detached(const std::vector<std::string>& argv, bool no_window) {
  if (argv.empty()) return base::err("no program to start");
  QB_TRY(s, create(base::windows_command_line(argv), std::nullopt,
                   CREATE_NEW_PROCESS_GROUP | (no_window ? CREATE_NO_WINDOW : 0), nullptr, nullptr, nullptr));
  return platform::Pid{s->pid};
}

// Only program is quoted here; arguments go in as they stand, so the caller does any quoting in
// them.
base::Result<platform::Pid> WinProcesses::spawn_detached_verbatim(const std::string& program, const std::string& arguments,
                                                                  bool no_window) {
  QB_TRY(s, create(base::quote_windows_arg(program) + " " + arguments, std::nullopt,
                   CREATE_NEW_PROCESS_GROUP | (no_window ? CREATE_NO_WINDOW : 0), nullptr, nullptr, nullptr));
  return platform::Pid{s->pid};
}

base::Result<std::unique_ptr<platform::ChildProcess>> WinProcesses::start_piped(const platform::RunRequest& req) {
  // capture is forced on a copy; timeout_ms is not used on this path.
  platform::RunRequest piped = req;
  piped.capture = true;
  QB_TRY(s, start(piped));
  return std::unique_ptr<platform::ChildProcess>(std::make_unique<WinChild>(std::move(*s), req.stdin_data));
}

base::Status WinProcesses::shell_open(const std::string& target, const std::string& parameters, const std::string& directory) {
  ensure_sta();
  const HINSTANCE r = ShellExecuteW(nullptr, L"open", wide(target).c_str(), wide(parameters).c_str(),
                                    wide(directory).c_str(), SW_SHOWNORMAL);
  // Not a real handle: values above 32 mean success, others are error codes, such as 2 for a file
  // not found.
  const auto code = reinterpret_cast<std::intptr_t>(r);
  if (code <= 32) return base::err(error_text("ShellExecute " + target, static_cast<DWORD>(code)));
  return {};
}

base::Result<platform::Pid> WinProcesses::activate_for_files(const std::string& app_id, const std::vector<std::string>& files) {
  if (!ensure_sta()) return base::err("COM could not start");
  Com<IApplicationActivationManager> manager;
  HRESULT hr = CoCreateInstance(CLSID_ApplicationActivationManager, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_IApplicationActivationManager, manager.put_void());
  if (FAILED(hr)) return base::err(hresult_text("ApplicationActivationManager", hr));
  std::vector<PIDLIST_ABSOLUTE> ids;
  hr = S_OK;
  // One name that does not parse fails the whole call, so the app is never given only some of the
  // files.
  for (const auto& f : files) {
    PIDLIST_ABSOLUTE id = nullptr;
    hr = SHParseDisplayName(wide(f).c_str(), nullptr, &id, 0, nullptr);
    if (FAILED(hr)) break;
    ids.push_back(id);
  }
  Com<IShellItemArray> items;
  if (SUCCEEDED(hr))
  {
    std::vector<PCIDLIST_ABSOLUTE> list(ids.begin(), ids.end());
    hr = SHCreateShellItemArrayFromIDLists(static_cast<UINT>(list.size()), list.data(), items.put());
  }
  for (auto id : ids) CoTaskMemFree(id);
  if (FAILED(hr)) return base::err(hresult_text("the files could not be named", hr));
  DWORD pid = 0;
  hr = manager->ActivateForFile(wide(app_id).c_str(), items.get(), L"open", &pid);
  if (FAILED(hr)) return base::err(hresult_text("ActivateForFile " + app_id, hr));
  return platform::Pid{pid};
}

std::vector<platform::ProcessEntry> WinProcesses::list() {
  std::vector<platform::ProcessEntry> out;
  Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
    platform::ProcessEntry p;
    p.pid = e.th32ProcessID;
    p.parent = e.th32ParentProcessID;
    p.exe_name = narrow(e.szExeFile);
    // A process that cannot be opened stays in the list with an empty path.
    if (auto path = image_path(p.pid)) p.image_path = *path;
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<fs::path> WinProcesses::image_path(platform::Pid pid) {
  Handle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!h) return std::nullopt;
  std::wstring buf(32768, L'\0');
  // n goes in as the room in characters and comes back as the length without the terminator.
  DWORD n = static_cast<DWORD>(buf.size());
  if (!QueryFullProcessImageNameW(h.get(), 0, buf.data(), &n)) return std::nullopt;
  buf.resize(n);
  return fs::path(buf);
}

std::optional<std::string> WinProcesses::app_user_model_id(platform::Pid pid) {
  // Looked up at run time: older systems' kernel32 has no such export.
  using Fn = LONG(WINAPI*)(HANDLE, UINT32*, PWSTR);
  const auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetApplicationUserModelId")));
  if (!fn) return std::nullopt;
  Handle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!h) return std::nullopt;
  wchar_t buf[130];  // APPLICATION_USER_MODEL_ID_MAX_LENGTH
  UINT32 n = 130;
  if (fn(h.get(), &n, buf) != ERROR_SUCCESS || n == 0) return std::nullopt;
  // Here the length counts the terminator, unlike in image_path.
  return narrow(std::wstring_view(buf, n - 1));
}

bool WinProcesses::terminate(platform::Pid pid, int exit_code) {
  Handle h(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return h && TerminateProcess(h.get(), static_cast<UINT>(exit_code));
}

platform::Pid WinProcesses::current_pid() { return GetCurrentProcessId(); }

std::vector<std::string> WinProcesses::command_line() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> out;
  for (int i = 0; argv && i < argc; ++i) out.push_back(narrow(argv[i]));
  // One block holds the array and its strings, so one call frees both.
  if (argv) LocalFree(argv);
  return out;
}

base::Status WinProcesses::register_restart(const std::string& args) {
  const HRESULT hr = RegisterApplicationRestart(wide(args).c_str(), 0);
  if (FAILED(hr)) return base::err(hresult_text("RegisterApplicationRestart", hr));
  return {};
}

base::Result<int> WinProcesses::run_elevated(const fs::path& exe, const std::string& parameters) {
  ensure_sta();
  const std::wstring file = exe.wstring(), params = wide(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Without this flag hProcess stays null and there is nothing to wait for.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) {
    // Saying no at the prompt arrives as ERROR_CANCELLED and gets its own message.
    const DWORD e = GetLastError();
    if (e == ERROR_CANCELLED) return base::err("the elevation was declined");
    return base::err(error_text("the program could not start elevated", e));
  }
  if (!info.hProcess) return base::err("the elevated program gave no process");
  Handle process(info.hProcess);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return 0;
  return static_cast<int>(static_cast<std::int32_t>(code));
}

}  // namespace win32
