/*
 * Answers questions about the user's folders, language, name, environment and file rights,
 * encrypts data with DPAPI, and creates named mutexes. WinFiles keeps no state: a call asks
 * Windows afresh and copies the answer into standard types. The helpers above it hold the
 * ownership rules for memory that Windows allocates, and Sid and Security keep security data alive
 * for as long as a check needs it. Failures come back as a text with the system's error, except
 * for the language, the user name and the environment, which fall back to a default or an empty
 * value.
 */
#include "platform/win32/win_files.h"

#include <windows.h>
#include <aclapi.h>
#include <dpapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

using platform::KnownFolder;
namespace fs = std::filesystem;

const KNOWNFOLDERID& folder_id(KnownFolder id) {
  switch (id) {
    case KnownFolder::kProfile: return FOLDERID_Profile;
    case KnownFolder::kRoamingAppData: return FOLDERID_RoamingAppData;
    case KnownFolder::kLocalAppData: return FOLDERID_LocalAppData;
    case KnownFolder::kDesktop: return FOLDERID_Desktop;
    case KnownFolder::kPublicDesktop: return FOLDERID_PublicDesktop;
    case KnownFolder::kDocuments: return FOLDERID_Documents;
    case KnownFolder::kDownloads: return FOLDERID_Downloads;
    case KnownFolder::kPictures: return FOLDERID_Pictures;
    case KnownFolder::kMusic: return FOLDERID_Music;
    case KnownFolder::kVideos: return FOLDERID_Videos;
    case KnownFolder::kProgramData: return FOLDERID_ProgramData;
    case KnownFolder::kPrograms: return FOLDERID_Programs;
    case KnownFolder::kCommonPrograms: return FOLDERID_CommonPrograms;
    case KnownFolder::kProgramFiles: return FOLDERID_ProgramFiles;
    case KnownFolder::kWindows: return FOLDERID_Windows;
    case KnownFolder::kSystem: return FOLDERID_System;
  }
  // Reached only by a number outside the enum, since the cases above return.
  return FOLDERID_Profile;
}

// The blob borrows the string's bytes without copying, so the string must outlive it. The
// const_cast is there because DATA_BLOB has no const form; DPAPI does not write to its input.
DATA_BLOB blob_of(const std::string& s) {
  return DATA_BLOB{static_cast<DWORD>(s.size()), reinterpret_cast<BYTE*>(const_cast<char*>(s.data()))};
}

// Takes over a buffer that DPAPI allocated. After unprotect it holds plain text, so it is wiped
// before LocalFree; afterwards the blob's pointer is dangling and must not be used.
std::string take(DATA_BLOB& out) {
  std::string s(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return s;
}

// A well-known SID in a buffer of its own.
struct Sid {
  // When creation fails ok is false and buf holds no usable SID, so callers test ok before they
  // use get(). The pointer from get() lives as long as this object.
  explicit Sid(WELL_KNOWN_SID_TYPE type) {
    DWORD size = sizeof buf;
    ok = CreateWellKnownSid(type, nullptr, buf, &size);
  }
  PSID get() { return buf; }
  BYTE buf[SECURITY_MAX_SID_SIZE];
  bool ok = false;
};

// The owner and DACL of a file or folder, freed when it goes.
struct Security {
  // The one allocation: owner and dacl point into it, so they are not freed on their own and must
  // not be used after this object is gone.
  PSECURITY_DESCRIPTOR sd = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  DWORD status = ERROR_SUCCESS;
  Security(const fs::path& p, SECURITY_INFORMATION what) {
    status = GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, what, &owner, nullptr, &dacl, nullptr, &sd);
  }
  ~Security() {
    if (sd) LocalFree(sd);
  }
};

// A null SID, or a well-known SID that could not be created, counts as no match, so the answer is
// then false.
bool is_admin_or_system(PSID sid) {
  Sid admins(WinBuiltinAdministratorsSid), system(WinLocalSystemSid);
  return sid && ((admins.ok && EqualSid(sid, admins.get())) || (system.ok && EqualSid(sid, system.get())));
}

}  // namespace

base::Result<fs::path> WinFiles::known_folder(KnownFolder id) {
  PWSTR p = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(folder_id(id), KF_FLAG_DEFAULT, nullptr, &p);
  if (FAILED(hr)) {
    // SHGetKnownFolderPath asks for this free on failure too; CoTaskMemFree accepts null.
    CoTaskMemFree(p);
    return base::err(hresult_text("SHGetKnownFolderPath", hr));
  }
  fs::path out{std::wstring(p)};
  CoTaskMemFree(p);
  return out;
}

base::Result<std::string> WinFiles::protect(const std::string& plain) {
  // Without CRYPTPROTECT_LOCAL_MACHINE the result is tied to the current user's account.
  // UI_FORBIDDEN makes the call fail where it would otherwise show a prompt.
  DATA_BLOB in = blob_of(plain), out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return base::err(last_error_text("the data could not be protected"));
  return take(out);
}

// Fails for data that was altered or that another user protected, since DPAPI checks integrity and
// needs the same user's keys.
base::Result<std::string> WinFiles::unprotect(const std::string& blob) {
  DATA_BLOB in = blob_of(blob), out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return base::err(last_error_text("the data could not be unprotected"));
  return take(out);
}

std::string WinFiles::ui_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  // The count includes the terminating null: "de-DE" gives 6 and 5 characters are kept. Failure
  // gives 0, and an empty name gives 1; both fall back to en-US.
  const int n = LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0);
  return n > 1 ? narrow(std::wstring_view(name, n - 1)) : std::string("en-US");
}

std::string WinFiles::user_name() {
  // The longest user name Windows allows is 256 characters, plus the null. On success n counts
  // that null, hence n - 1 below.
  wchar_t name[257];
  DWORD n = 257;
  if (!GetUserNameW(name, &n) || n == 0) return {};
  return narrow(std::wstring_view(name, n - 1));
}

// Three findings lead to true: no DACL at all, a write right for one of four broad groups, or an
// owner other than Administrators or SYSTEM. An error means that the rights could not be read,
// which is not the same as false.
base::Result<bool> WinFiles::users_can_write(const fs::path& path) {
  Security s(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
  if (s.status != ERROR_SUCCESS) return base::err(error_text("the rights of " + path_text(path) + " cannot be read", s.status));
  if (!s.dacl) return true;  // no DACL: everyone may do everything
  std::error_code ec;
  const bool folder = fs::is_directory(path, ec);
  // The first two rights share their bits between files and folders; the real difference is
  // deletion. In a folder FILE_DELETE_CHILD lets a user remove or swap its entries, and for a file
  // DELETE does the same to the file itself.
  const ACCESS_MASK write = folder ? (FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD)
                                   : (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE);
  for (WELL_KNOWN_SID_TYPE who : {WinBuiltinUsersSid, WinAuthenticatedUserSid, WinWorldSid, WinInteractiveSid}) {
    Sid sid(who);
    if (!sid.ok) continue;
    TRUSTEE_W t{};
    BuildTrusteeWithSidW(&t, sid.get());
    ACCESS_MASK rights = 0;
    // One write bit is enough. For a folder the mask is 0x46: read and execute (0x1200A9) has no
    // bit in common with it, while modify (0x1301BF) shares 0x06 and gives true.
    if (GetEffectiveRightsFromAclW(s.dacl, &t, &rights) == ERROR_SUCCESS && (rights & write)) return true;
  }
  // A standard user who owns it may change its rights, and so everything else.
  return !is_admin_or_system(s.owner);
}

// Replaces the folder's owner and its whole DACL: full control for SYSTEM and Administrators, read
// and execute for Users. The owner is part of it because an owner may rewrite the DACL. Making
// Administrators the owner generally takes an elevated process.
base::Status WinFiles::restrict_to_administrators(const fs::path& folder) {
  Sid admins(WinBuiltinAdministratorsSid), system(WinLocalSystemSid), users(WinBuiltinUsersSid);
  if (!admins.ok || !system.ok || !users.ok) return base::err(last_error_text("CreateWellKnownSid"));
  EXPLICIT_ACCESS_W ea[3]{};
  const struct {
    PSID sid;
    DWORD rights;
  } grants[3] = {{system.get(), GENERIC_ALL}, {admins.get(), GENERIC_ALL}, {users.get(), GENERIC_READ | GENERIC_EXECUTE}};
  for (int i = 0; i < 3; ++i) {
    ea[i].grfAccessPermissions = grants[i].rights;
    ea[i].grfAccessMode = SET_ACCESS;
    // Files and folders created inside inherit the same rights.
    ea[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    // The trustee stores the pointer, not a copy of the SID, so the three Sid objects must live
    // until SetEntriesInAclW has built the list.
    BuildTrusteeWithSidW(&ea[i].Trustee, grants[i].sid);
  }
  PACL acl = nullptr;
  // With no old list to merge into, the new ACL holds these three entries and nothing else.
  if (DWORD e = SetEntriesInAclW(3, ea, nullptr, &acl); e != ERROR_SUCCESS) return base::err(error_text("SetEntriesInAcl", e));
  // PROTECTED_DACL stops inheritance from the parent. Without it, a write right granted to users
  // further up could flow back in beside these entries.
  const DWORD e = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                            PROTECTED_DACL_SECURITY_INFORMATION,
                                        admins.get(), nullptr, acl, nullptr);
  LocalFree(acl);
  if (e != ERROR_SUCCESS) return base::err(error_text("the rights of " + path_text(folder) + " cannot be set", e));
  return {};
}

base::Result<bool> WinFiles::owned_by_administrators(const fs::path& path) {
  // Asks for the owner alone, so s.dacl stays null here and says nothing about the file's rights.
  Security s(path, OWNER_SECURITY_INFORMATION);
  if (s.status != ERROR_SUCCESS) return base::err(error_text("the owner of " + path_text(path) + " cannot be read", s.status));
  return is_admin_or_system(s.owner);
}

std::optional<std::string> WinFiles::environment_variable(const std::string& name) {
  const std::wstring n = wide(name);
  // With no buffer the call returns the size including the null; the second call returns the
  // length without it. A value of 7 characters gives 8, then 7, and resize drops the spare unit. A
  // variable that is set but empty gives 1 here, so it comes back as an empty string and not as
  // nullopt.
  const DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring v(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(n.c_str(), v.data(), size);
  v.resize(got);
  return narrow(v);
}

namespace {
class WinMutex final : public platform::MutexHandle {
 public:
  explicit WinMutex(HANDLE h) : h_(h) {}
  ~WinMutex() override {
    // Runs before h_ is destroyed, so the handle is still valid. A mutex belongs to a thread: the
    // release works on the thread that created it, and fails without effect when another holder
    // owned the mutex already.
    ReleaseMutex(h_.get());
  }

 private:
  Handle h_;
};
}  // namespace

platform::MutexResult WinSync::create_mutex(const std::string& name) {
  // TRUE asks for ownership at once, but Windows ignores it when the mutex already exists. The
  // caller then gets a valid handle to a mutex it does not own, and already_exists tells the two
  // cases apart.
  HANDLE h = CreateMutexW(nullptr, TRUE, wide(name).c_str());
  // Must be read before another API call can overwrite the thread's last error.
  const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;
  platform::MutexResult r;
  // A null handle leaves r.handle empty, for instance when the name is taken by another kind of
  // object. Callers must check the handle as well as already_exists.
  if (h) r.handle = std::make_unique<WinMutex>(h);
  r.already_exists = exists;
  return r;
}

}  // namespace win32
