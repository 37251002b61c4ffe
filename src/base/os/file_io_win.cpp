#include "base/os/file_io.h"

#include <string>
#include <utility>

#include "base/os/windows_support.h"

namespace base::os {
namespace {

constexpr DWORD kErrorIsFolder = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

Error last_error() { return err(windows::last_error_text()); }

// Every file is opened so that others may read, write, rename and delete it meanwhile, as on
// other systems: a save by rename over an open file must not fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_link(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Writes up to `size` bytes, at most what one call takes.
Result<std::size_t> write_some(HANDLE h, const void* data, std::size_t size) {
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD written = 0;
  if (!::WriteFile(h, data, chunk, &written, nullptr)) return last_error();
  return static_cast<std::size_t>(written);
}

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

File::~File() { (void)close(); }

Result<File> File::open(const std::filesystem::path& path, Mode mode) {
  DWORD access = GENERIC_WRITE, disposition = OPEN_EXISTING;
  // Folders open for reading as on other systems; what is read of them is then an error.
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  switch (mode) {
    case Mode::kCreateNew: disposition = CREATE_NEW; break;
    case Mode::kTruncate: disposition = CREATE_ALWAYS; break;
    case Mode::kAppend:
      // Without the right to write elsewhere, every write goes to the end.
      access = FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case Mode::kRead:
      access = GENERIC_READ;
      flags = FILE_FLAG_BACKUP_SEMANTICS;
      break;
    case Mode::kReadNoFollow:
      access = GENERIC_READ;
      flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
      break;
  }
  HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  File file(reinterpret_cast<std::intptr_t>(h));
  if (mode == Mode::kReadNoFollow) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return last_error();
    if (is_link(info.FileAttributes, info.ReparseTag)) return err(windows::error_text(ERROR_CANT_ACCESS_FILE));
    // A pipe or a device: not waited for.
    if (::GetFileType(h) != FILE_TYPE_DISK) return err(windows::error_text(ERROR_INVALID_FUNCTION));
  }
  return file;
}

bool File::is_open() const { return handle_ != -1; }

Status File::write_all(const void* data, std::size_t size) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    QB_TRY(n, write_some(handle_of(handle_), p, size));
    p += *n;
    size -= *n;
  }
  return {};
}

// Windows gathers only into unbuffered files: one write per piece.
Status File::write_all(std::span<const std::string_view> pieces) {
  for (const std::string_view piece : pieces) QB_TRY_OK(write_all(piece));
  return {};
}

Result<std::size_t> File::read(void* buffer, std::size_t size) {
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (::ReadFile(handle_of(handle_), buffer, chunk, &got, nullptr)) return static_cast<std::size_t>(got);
  // The writer of a pipe has gone: its end.
  if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
  return last_error();
}

Result<std::size_t> File::read_at(void* buffer, std::size_t size, std::uint64_t offset) {
  // A read at an offset moves the position of a file opened for plain reads: it is put back.
  const HANDLE h = handle_of(handle_);
  LARGE_INTEGER zero{}, position{};
  if (!::SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return last_error();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  const bool ok = ::ReadFile(h, buffer, chunk, &got, &at) || ::GetLastError() == ERROR_HANDLE_EOF;
  const DWORD code = ::GetLastError();
  ::SetFilePointerEx(h, position, nullptr, FILE_BEGIN);
  if (!ok) return err(windows::error_text(code));
  return static_cast<std::size_t>(got);
}

Result<std::uint64_t> File::regular_file_size() {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle_of(handle_), &info)) return last_error();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return err(windows::error_text(kErrorIsFolder));
  if (::GetFileType(handle_of(handle_)) != FILE_TYPE_DISK) return err(windows::error_text(ERROR_INVALID_FUNCTION));
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

Result<std::filesystem::path> File::real_path() {
  // The system's own name of the open file: it follows renames and never a link's new target.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(handle_of(handle_), name.data(), static_cast<DWORD>(name.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return last_error();
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(n);
  }
  // Without the long-path prefix: "\\?\C:\a" is "C:\a", "\\?\UNC\host\share" is "\\host\share".
  if (name.starts_with(L"\\\\?\\UNC\\")) return std::filesystem::path(L"\\\\" + name.substr(8));
  if (name.starts_with(L"\\\\?\\")) return std::filesystem::path(name.substr(4));
  return std::filesystem::path(name);
}

// The system writes back on its own schedule; there is no call to start it early.
void File::start_writeback(std::uint64_t offset, std::uint64_t size) {
  (void)offset;
  (void)size;
}

Status File::sync() {
  if (!::FlushFileBuffers(handle_of(handle_))) return last_error();
  return {};
}

Status File::close() {
  if (handle_ == -1) return {};
  const HANDLE h = handle_of(std::exchange(handle_, -1));
  if (!::CloseHandle(h)) return last_error();
  return {};
}

// A folder's entries are part of the volume's journal, which the flush of the file renamed into
// it has written: only whether the folder is there is left to tell.
Status sync_folder(const std::filesystem::path& dir) {
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return err(windows::error_text(ERROR_DIRECTORY));
  return {};
}

Result<FileIdentity> file_identity(const std::filesystem::path& path) {
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(h, &info);
  const DWORD code = ::GetLastError();
  ::CloseHandle(h);
  if (!ok) return err(windows::error_text(code));
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace base::os
