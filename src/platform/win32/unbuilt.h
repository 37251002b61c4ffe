// The areas this Windows side does not make yet. Each call fails with the interface's own error
// and says why; none answers success for work it did not do.
//   WinRT (media sessions, radios, network information, Bluetooth, the media transcoder): the
//   build's headers declare none of these classes.
#pragma once

#include "platform/bluetooth.h"
#include "platform/devices.h"
#include "platform/radios.h"
#include "platform/transcoding.h"
#include "platform/wlan.h"  // NetworkInformation

namespace win32 {

class UnbuiltMedia final : public platform::Media {
 public:
  platform::Async<std::unique_ptr<platform::MediaSessionManager>> request_manager() override;
};

class UnbuiltTranscoding final : public platform::Transcoding {
 public:
  void init_apartment() override;  // joins the multithreaded apartment for real
  base::Result<std::unique_ptr<platform::StorageFile>> file_from_path(const std::string& path) override;
  base::Result<std::unique_ptr<platform::StorageFolder>> folder_from_path(const std::string& path) override;
  base::Result<std::unique_ptr<platform::EncodingProfile>> profile_from_file(platform::StorageFile& file) override;
  base::Result<std::unique_ptr<platform::EncodingProfile>> create_mp4(platform::VideoEncodingQuality quality) override;
  base::Result<std::unique_ptr<platform::MediaTranscoder>> create_transcoder() override;
};

class UnbuiltRadios final : public platform::RadioApi {
 public:
  base::Result<platform::Async<int>> request_access() override;
  base::Result<platform::Async<platform::RadioList>> get_radios() override;
};

class UnbuiltNetworkInformation final : public platform::NetworkInformation {
 public:
  base::Result<std::unique_ptr<platform::ConnectionProfile>> internet_connection_profile() override;
};

class UnbuiltBluetooth final : public platform::BluetoothApi {
 public:
  base::Result<std::u16string> paired_selector(platform::BluetoothClass cls) override;
  base::Result<platform::Async<platform::DeviceInformationList>> find_all(std::u16string_view filter) override;
  base::Result<platform::Async<std::unique_ptr<platform::BluetoothDeviceHandle>>> from_id(platform::BluetoothClass cls,
                                                                                          std::u16string_view id) override;
};

}  // namespace win32
