// The areas this Windows side does not make yet. Each call fails with the interface's own error
// and says why; none answers success for work it did not do.
//   WinRT (media sessions, radios, network information, Bluetooth, the media transcoder): the
//   build's headers declare none of these classes.
//   Media Foundation's source reader and the WLAN API: declared by the headers, not written yet.
#pragma once

#include "platform/bluetooth.h"
#include "platform/devices.h"
#include "platform/media_frames.h"
#include "platform/radios.h"
#include "platform/transcoding.h"
#include "platform/wlan.h"

namespace win32 {

class UnbuiltMedia final : public platform::Media {
 public:
  platform::Async<std::unique_ptr<platform::MediaSessionManager>> request_manager() override;
};

class UnbuiltMediaFrames final : public platform::MediaFrames {
 public:
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const std::filesystem::path& file) override;
  base::Result<std::optional<std::int64_t>> media_duration(const std::filesystem::path& file) override;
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

// Every call answers ERROR_CALL_NOT_IMPLEMENTED (120).
class UnbuiltWlan final : public platform::WlanApi {
 public:
  std::uint32_t open_handle(std::uint32_t client_version, platform::WlanHandle& handle) override;
  std::uint32_t close_handle(platform::WlanHandle handle) override;
  std::uint32_t enum_interfaces(platform::WlanHandle handle, std::optional<std::vector<platform::WlanInterface>>& list) override;
  std::uint32_t scan(platform::WlanHandle handle, const platform::Guid& iface) override;
  std::uint32_t available_networks(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags,
                                   std::optional<std::vector<platform::WlanAvailableNetwork>>& list) override;
  std::uint32_t set_profile(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags,
                            std::u16string_view xml, bool overwrite, std::uint32_t& reason) override;
  std::uint32_t delete_profile(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view name) override;
  std::uint32_t connect(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view profile) override;
  std::uint32_t disconnect(platform::WlanHandle handle, const platform::Guid& iface) override;
  std::uint32_t register_notification(platform::WlanHandle handle,
                                      std::function<void(const platform::WlanNotification&)> callback) override;
};

}  // namespace win32
