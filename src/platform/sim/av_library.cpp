#include "platform/sim/av_library.h"

namespace sim {
namespace {

constexpr const char* kPartNames[AvLibrary::kParts] = {"avutil", "swscale", "avcodec", "avformat"};
// The major version of each library the headers describe; a library of another major version
// lays its structures out differently.
constexpr unsigned kMajors[AvLibrary::kParts] = {LIBAVUTIL_VERSION_MAJOR, LIBSWSCALE_VERSION_MAJOR,
                                                 LIBAVCODEC_VERSION_MAJOR, LIBAVFORMAT_VERSION_MAJOR};

base::Result<std::shared_ptr<const AvLibrary>> load(const AvLibraryNames& names) {
  auto av = std::make_shared<AvLibrary>();
  for (const auto& candidates : names) {
    // FFmpeg's libraries and theirs (the OpenMP runtime, gcrypt) keep what their loading set up
    // in their own globals and do not give it back when unloaded.
    auto lib = base::os::SharedLibrary::open(candidates, base::os::SharedLibrary::Stay::kUntilExit);
    if (!lib) return base::err(lib.error());
    av->libraries.push_back(std::move(*lib));
  }
  std::string missing[AvLibrary::kParts];
#define QB_SIM_AV_RESOLVE(part, name)                                                          \
  av->name = reinterpret_cast<decltype(av->name)>(av->libraries[AvLibrary::part].symbol(#name)); \
  if (!av->name) missing[AvLibrary::part] += std::string(missing[AvLibrary::part].empty() ? "" : ", ") + #name;
  QB_SIM_AV_FUNCTIONS(QB_SIM_AV_RESOLVE)
#undef QB_SIM_AV_RESOLVE
  for (int i = 0; i < AvLibrary::kParts; ++i)
    if (!missing[i].empty()) return base::err(av->libraries[i].name() + " has no " + missing[i]);
  const unsigned versions[AvLibrary::kParts] = {av->avutil_version(), av->swscale_version(), av->avcodec_version(),
                                                av->avformat_version()};
  for (int i = 0; i < AvLibrary::kParts; ++i)
    if (AV_VERSION_MAJOR(versions[i]) != kMajors[i])
      return base::err(av->libraries[i].name() + " is version " + std::to_string(AV_VERSION_MAJOR(versions[i])) +
                       ", not " + std::to_string(kMajors[i]));
  return std::shared_ptr<const AvLibrary>(std::move(av));
}

}  // namespace

AvLibraryNames built_av_library_names() {
  AvLibraryNames names;
  for (int i = 0; i < AvLibrary::kParts; ++i)
    names[i] = {base::os::library_file_name(kPartNames[i], static_cast<int>(kMajors[i])),
                base::os::library_file_name(kPartNames[i])};
  return names;
}

base::Result<std::shared_ptr<const AvLibrary>> AvLoader::get() {
  std::lock_guard lock(mu_);
  if (!loaded_) {
    auto av = load(names_);
    if (!av) return base::err("the FFmpeg libraries cannot be loaded: " + av.error());
    loaded_ = std::move(*av);
  }
  return loaded_;
}

}  // namespace sim
