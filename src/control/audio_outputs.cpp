/*
 * Lists the active sound outputs and changes the default one, in two layers. The control_
 * functions hand a job to the sound worker and turn its outcome into the command's answer; the
 * _thread functions do the audio calls inside that job. The ids that the listing gives out as
 * UTF-8 are the form in which set_default_audio_thread takes them back.
 */
#include "control/audio_outputs.h"

#include "base/utf16.h"
#include "control/device_calls.h"
#include "platform/platform.h"

namespace control {

namespace {

// An id as Windows gives it; empty when it is not valid UTF-16.
std::string strict_utf8(const std::u16string& s) {
  // A high surrogate followed by a low one is skipped as a pair: D83D DE00 passes, while D83D
  // alone, or DE00 first, makes the whole id empty.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return {};
    }
  }
  return base::utf16_to_utf8(s);
}

std::string device_id(platform::AudioDevice& device) {
  auto id = device.get_id();
  return id ? strict_utf8(*id) : std::string();
}

}  // namespace

base::Result<base::Json> audio_list_thread(platform::Audio& audio) {
  auto enumerator = audio.create_enumerator();
  if (!enumerator) return base::err(platform::com_message(enumerator.error()));
  // Failing to get the default output is no error: the value stays unset and no entry is marked as
  // default.
  std::optional<std::string> default_id;
  if (auto d = (*enumerator)->get_default_audio_endpoint(platform::AudioRole::kConsole); d && *d)
    if (auto id = (**d).get_id()) default_id = strict_utf8(*id);
  auto collection = (*enumerator)->enum_active_render_endpoints();
  if (!collection) return base::err(platform::com_message(collection.error()));
  auto count = (*collection)->get_count();
  if (!count) return base::err(platform::com_message(count.error()));
  base::Json list = base::Json::array();
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto device = (*collection)->item(i);
    // An output that cannot be fetched is skipped and the rest are still listed; one whose name
    // cannot be read stays, with an empty name.
    if (!device || !*device) continue;
    const std::string id = device_id(**device);
    auto name = (**device).friendly_name();
    list.push_back({{"default", default_id && *default_id == id},
                    {"id", id},
                    {"name", name ? base::utf16_to_utf8(*name) : std::string()}});
  }
  return list;
}

base::Status set_default_audio_thread(platform::Audio& audio, const std::string& id) {
  auto policy = audio.create_policy_config();
  if (!policy) return base::err(platform::com_message(policy.error()));
  const std::u16string wide = base::utf8_to_utf16(id);
  // Nothing is rolled back: if the second role fails, the console role already points at the new
  // output.
  for (const auto role : {platform::AudioRole::kConsole, platform::AudioRole::kMultimedia, platform::AudioRole::kCommunications})
    if (auto set = (*policy)->set_default_endpoint(wide, role); !set) return base::err(platform::com_message(set.error()));
  return {};
}

base::Result<base::Json> control_audio_list(shell::Shell& shell, platform::Platform& platform) {
  return device_answer(device_calls(shell)->run<base::Result<base::Json>>(
      Device::kSound, [&platform] { return audio_list_thread(platform.audio()); }));
}

base::Status control_audio_default(shell::Shell& shell, platform::Platform& platform, const std::string& id) {
  // The id is copied into the job, since the caller may stop waiting and return while the job
  // still runs; platform is held by reference and must outlive it.
  return device_answer(device_calls(shell)->run<base::Status>(
      Device::kSound, [&platform, id] { return set_default_audio_thread(platform.audio(), id); }));
}

}  // namespace control
