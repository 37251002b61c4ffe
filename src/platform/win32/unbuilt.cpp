/*
 * Answers the WinRT-backed interfaces with errors, so callers meet an ordinary failure they can
 * report. Methods that return a Result hand back the error from winrt directly. request_manager
 * returns a bare Async, so its error travels inside a FailedOperation and comes out of wait_for.
 * init_apartment is the exception, since it does its work through COM.
 */
#include "platform/win32/unbuilt.h"

#include <objbase.h>

namespace win32 {
namespace {

// The argument starts the message, so "StorageFile" gives "StorageFile is not available: ...".
base::Error winrt(const char* what) {
  return base::err(std::string(what) + " is not available: this Windows build has no WinRT projection");
}

// An operation that has failed before anyone waits on it. It owns its error, so it does not depend
// on the call that made it.
template <class T>
class FailedOperation final : public platform::AsyncOperation<T> {
 public:
  explicit FailedOperation(base::Error e) : e_(std::move(e)) {}
  // Ignores the timeout and returns at once; repeated waits get the same error.
  base::Result<T> wait_for(std::chrono::milliseconds) override { return e_; }

 private:
  base::Error e_;
};

}  // namespace

platform::Async<std::unique_ptr<platform::MediaSessionManager>> UnbuiltMedia::request_manager() {
  return std::make_unique<FailedOperation<std::unique_ptr<platform::MediaSessionManager>>>(
      winrt("the media session manager"));
}

// A thread already in a single-threaded apartment, for example through ensure_sta, stays in it.
void UnbuiltTranscoding::init_apartment() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
base::Result<std::unique_ptr<platform::StorageFile>> UnbuiltTranscoding::file_from_path(const std::string&) {
  return winrt("StorageFile");
}
base::Result<std::unique_ptr<platform::StorageFolder>> UnbuiltTranscoding::folder_from_path(const std::string&) {
  return winrt("StorageFolder");
}
base::Result<std::unique_ptr<platform::EncodingProfile>> UnbuiltTranscoding::profile_from_file(platform::StorageFile&) {
  return winrt("MediaEncodingProfile");
}
base::Result<std::unique_ptr<platform::EncodingProfile>> UnbuiltTranscoding::create_mp4(platform::VideoEncodingQuality) {
  return winrt("MediaEncodingProfile");
}
base::Result<std::unique_ptr<platform::MediaTranscoder>> UnbuiltTranscoding::create_transcoder() {
  return winrt("MediaTranscoder");
}

// The Result wraps the Async here, so the failure shows before there is an operation to wait on.
base::Result<platform::Async<int>> UnbuiltRadios::request_access() { return winrt("Windows.Devices.Radios"); }
base::Result<platform::Async<platform::RadioList>> UnbuiltRadios::get_radios() { return winrt("Windows.Devices.Radios"); }

base::Result<std::unique_ptr<platform::ConnectionProfile>> UnbuiltNetworkInformation::internet_connection_profile() {
  return winrt("NetworkInformation");
}

base::Result<std::u16string> UnbuiltBluetooth::paired_selector(platform::BluetoothClass) {
  return winrt("Windows.Devices.Bluetooth");
}
// Fails instead of returning an empty list, which would read as a search that found no devices.
base::Result<platform::Async<platform::DeviceInformationList>> UnbuiltBluetooth::find_all(std::u16string_view) {
  return winrt("DeviceInformation");
}
base::Result<platform::Async<std::unique_ptr<platform::BluetoothDeviceHandle>>> UnbuiltBluetooth::from_id(
    platform::BluetoothClass, std::u16string_view) {
  return winrt("Windows.Devices.Bluetooth");
}

}  // namespace win32
