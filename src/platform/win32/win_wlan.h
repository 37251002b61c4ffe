// The WLAN API (wlanapi.dll): each call passes Windows' error code through and copies the lists
// it hands out before WlanFreeMemory takes them back.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/wlan.h"

namespace win32 {

class WinWlan final : public platform::WlanApi {
 public:
  ~WinWlan() override;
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

 private:
  using Callback = std::function<void(const platform::WlanNotification&)>;
  std::mutex mu_;
  // The callbacks registered on each open handle, kept until WlanCloseHandle (which waits for
  // one under way) has returned: the service may still run one it was given earlier.
  std::map<platform::WlanHandle, std::vector<std::unique_ptr<Callback>>> callbacks_;
};

}  // namespace win32
