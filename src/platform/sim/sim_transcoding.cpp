/*
 * Provides media files, folders, encoding profiles and transcoding on top of the libav libraries
 * and the ffmpeg program. A caller opens a source, creates a destination in a folder, makes or
 * reads a profile, and passes the three to a transcoder. Preparing probes the source and copies
 * the profile's values; the later transcode call journals the job and runs ffmpeg on it. The
 * libraries are used for reading a file's properties, while the conversion is done by the separate
 * program.
 */
#include "platform/sim/sim_transcoding.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "base/path_text.h"

namespace sim {
namespace fs = std::filesystem;
using platform::EncodingProfile;
using platform::FrameRate;

namespace {

constexpr const char* kNoFile = "The system cannot find the file specified.";
constexpr const char* kNoFolder = "The system cannot find the path specified.";
constexpr const char* kBadParameter = "The parameter is incorrect.";
constexpr const char* kNoVideo = "The profile has no video encoding properties.";

// What the system learns of a media file.
struct MediaInfo {
  bool has_video = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameRate rate;
  std::string codec;
};

// Fails when the library cannot be loaded or the file cannot be read as media. A readable file
// without a video stream is a success with has_video false, and the callers decide what that
// means.
base::Result<MediaInfo> read_media_info(AvLoader& loader, const fs::path& file) {
  QB_TRY(lib, loader.get());
  const AvLibrary& av = **lib;
  AVFormatContext* raw = nullptr;
  if (av.avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0)
    return base::err("The file is not a media file this system can read.");
  // From here the pointer owns the opened context, so the returns below release it. After a failed
  // open there is nothing to release, because avformat_open_input frees the context itself.
  AvPtr<AVFormatContext> fmt(raw, {&av});
  if (av.avformat_find_stream_info(fmt.get(), nullptr) < 0) return base::err("The media file is damaged.");
  MediaInfo info;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    // Cover art is stored as a video stream marked as an attached picture. Without this test a
    // song with a cover would count as video.
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    info.has_video = true;
    // Negative sizes are raised to 0 before the cast, since -1 would turn into 4294967295.
    info.width = static_cast<std::uint32_t>(std::max(0, s->codecpar->width));
    info.height = static_cast<std::uint32_t>(std::max(0, s->codecpar->height));
    // The average rate is preferred; when it is unknown, such as 0/0, the stream's base rate is
    // used. If neither is positive, info.rate keeps its default.
    AVRational r = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (r.num > 0 && r.den > 0) info.rate = {static_cast<std::uint32_t>(r.num), static_cast<std::uint32_t>(r.den)};
    info.codec = av.avcodec_get_name(s->codecpar->codec_id);
    // The first real video stream describes the file; later ones are ignored.
    break;
  }
  return info;
}

class SimFile final : public platform::StorageFile {
 public:
  explicit SimFile(fs::path p) : path_(std::move(p)) {}
  fs::path path() const override { return path_; }

 private:
  fs::path path_;
};

class SimFolder final : public platform::StorageFolder {
 public:
  explicit SimFolder(fs::path p) : path_(std::move(p)) {}
  base::Result<std::unique_ptr<platform::StorageFile>> create_file(const std::string& name,
                                                                   platform::CreationCollision collision) override {
    // The name must be a single path component: a separator, "." or ".." would lead to a place
    // other than a new file directly in this folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
      return base::err(kBadParameter);
    const fs::path file = path_ / name;
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (exists && collision == platform::CreationCollision::kFailIfExists)
      return base::err("Cannot create a file when that file already exists.");
    // The file is made empty, or emptied when replacing. With an existing file and any choice
    // other than fail or replace, its content is left as it is.
    if (!exists || collision == platform::CreationCollision::kReplaceExisting) {
      std::FILE* f = std::fopen(file.c_str(), "wb");
      if (!f) return base::err("Access is denied.");
      std::fclose(f);
    }
    return std::unique_ptr<platform::StorageFile>(std::make_unique<SimFile>(file));
  }

 private:
  fs::path path_;
};

// The getters and the interface's setters fail while the profile has no video part, which is how a
// profile read from an audio file behaves. The bitrate starts at 0, because read_media_info does
// not supply one.
class SimProfile final : public EncodingProfile {
 public:
  explicit SimProfile(MediaInfo info) : info_(std::move(info)) {}
  base::Result<std::uint32_t> video_width() override { return video(info_.width); }
  base::Result<std::uint32_t> video_height() override { return video(info_.height); }
  base::Result<FrameRate> video_frame_rate() override {
    if (!info_.has_video) return base::err(kNoVideo);
    return info_.rate;
  }
  base::Status set_video_width(std::uint32_t w) override { return set(info_.width, w); }
  base::Status set_video_height(std::uint32_t h) override { return set(info_.height, h); }
  base::Status set_video_bitrate(std::uint32_t b) override { return set(bitrate_, b); }
  base::Status set_video_frame_rate(FrameRate r) override {
    if (!info_.has_video) return base::err(kNoVideo);
    info_.rate = r;
    return {};
  }
  const MediaInfo& info() const { return info_; }
  std::uint32_t bitrate() const { return bitrate_; }
  // Unlike set_video_bitrate this skips the video check; create_mp4 uses it to fill in its
  // defaults.
  void set_bitrate(std::uint32_t b) { bitrate_ = b; }

 private:
  base::Result<std::uint32_t> video(std::uint32_t v) const {
    if (!info_.has_video) return base::err(kNoVideo);
    return v;
  }
  base::Status set(std::uint32_t& field, std::uint32_t v) {
    if (!info_.has_video) return base::err(kNoVideo);
    field = v;
    return {};
  }
  MediaInfo info_;
  std::uint32_t bitrate_ = 0;
};

// Holds copies of the paths and of the profile's values, so changing the profile after preparation
// does not affect this job. Core and the runner are held by reference and must outlive it.
class SimPrepared final : public platform::PreparedTranscode {
 public:
  SimPrepared(Core& core, ProcessRunner& runner, fs::path ffmpeg, MediaInfo source_info, fs::path source, fs::path dest,
              MediaInfo out, std::uint32_t bitrate)
      : core_(core),
        runner_(runner),
        ffmpeg_(std::move(ffmpeg)),
        source_info_(std::move(source_info)),
        source_(std::move(source)),
        dest_(std::move(dest)),
        out_(std::move(out)),
        bitrate_(bitrate) {}

  // Judges the source as it was probed during preparation, not the requested output.
  bool can_transcode() const override { return source_info_.has_video && transcodable_codec(source_info_.codec); }

  base::Status transcode() override {
    if (!can_transcode()) return base::err("The transcoding job cannot be run.");
    // ffmpeg's scale filter takes 0 as the input's own size, so the zero width and height of a
    // kAuto profile keep the source's dimensions.
    std::string filter = "scale=" + std::to_string(out_.width) + ":" + std::to_string(out_.height);
    // A zero numerator adds no fps filter, so no rate is forced. 30000/1001 becomes
    // "fps=30000/1001", and a zero denominator is written as 1.
    if (out_.rate.numerator > 0)
      filter += ",fps=" + std::to_string(out_.rate.numerator) + "/" +
                std::to_string(out_.rate.denominator == 0 ? 1 : out_.rate.denominator);
    platform::RunRequest req;
    // "-y" is needed because create_file has usually made the destination already, and ffmpeg
    // would otherwise refuse to overwrite it. "-f mp4" fixes the container whatever the file's
    // extension, and "+faststart" puts the index at the front so that playback can begin before
    // the whole file is there.
    req.argv = {ffmpeg_.string(), "-nostdin", "-y", "-hide_banner", "-loglevel", "error", "-i", source_.string(),
                "-vf", filter, "-c:v", "libx264", "-b:v", std::to_string(bitrate_), "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", "-f", "mp4", dest_.string()};
    {
      // Journalled before the run, so a job that later fails is recorded too. The scope ends the
      // lock here, as other users of Core would otherwise wait for the whole conversion.
      std::lock_guard l(core_.mu);
      core_.journal.add("transcode", {{"source", source_.string()},
                                      {"destination", dest_.string()},
                                      {"codec", source_info_.codec},
                                      {"width", out_.width},
                                      {"height", out_.height},
                                      {"fps", out_.rate.numerator},
                                      {"bitrate", bitrate_}});
    }
    auto run = runner_.run(ffmpeg_, req);
    if (!run) return base::err("The media transcoder failed: " + run.error());
    // ffmpeg ran but reported failure. The first line of its error output becomes the reason;
    // without a line break, find gives npos and substr takes the whole text.
    if (run->exit_code != 0) {
      std::string why = run->err.substr(0, run->err.find('\n'));
      return base::err("The media transcoder failed" + (why.empty() ? std::string(".") : ": " + why));
    }
    return {};
  }

 private:
  Core& core_;
  ProcessRunner& runner_;
  fs::path ffmpeg_;
  MediaInfo source_info_;
  fs::path source_, dest_;
  MediaInfo out_;
  std::uint32_t bitrate_;
};

class SimTranscoder final : public platform::MediaTranscoder {
 public:
  SimTranscoder(Core& core, AvLoader& loader, ProcessRunner& runner, fs::path ffmpeg)
      : core_(core), loader_(loader), runner_(runner), ffmpeg_(std::move(ffmpeg)) {}

  // Accepted without effect: transcode always asks for the software encoder libx264.
  base::Status set_hardware_acceleration_enabled(bool) override { return {}; }

  base::Result<std::unique_ptr<platform::PreparedTranscode>> prepare_file_transcode(
      platform::StorageFile& source, platform::StorageFile& destination, EncodingProfile& profile) override {
    // The values are read through SimProfile's own accessors, so a profile of another
    // implementation is refused.
    auto* p = dynamic_cast<SimProfile*>(&profile);
    if (!p) return base::err(kBadParameter);
    // An unreadable source fails here, while a readable one with no video or an unsupported codec
    // still yields a job, whose can_transcode is false.
    QB_TRY(info, read_media_info(loader_, source.path()));
    return std::unique_ptr<platform::PreparedTranscode>(std::make_unique<SimPrepared>(
        core_, runner_, ffmpeg_, *info, source.path(), destination.path(), p->info(), p->bitrate()));
  }

 private:
  Core& core_;
  AvLoader& loader_;
  ProcessRunner& runner_;
  fs::path ffmpeg_;
};

// Looks along PATH first, then in /usr/bin, which also covers an unset PATH.
std::optional<fs::path> locate_ffmpeg() {
  const char* path = std::getenv("PATH");
  if (auto p = find_program("ffmpeg", path ? path : "")) return p;
  return find_program("ffmpeg", "/usr/bin");
}

}  // namespace

// Compares exactly with the lower-case names avcodec_get_name returns: "hevc" is accepted, "HEVC"
// and "av1" are not.
bool transcodable_codec(const std::string& codec) {
  static const std::array<const char*, 9> kCodecs = {"h264", "hevc", "mpeg4", "vp8", "vp9",
                                                     "wmv1", "wmv2", "wmv3", "vc1"};
  for (const char* c : kCodecs)
    if (codec == c) return true;
  return false;
}

// Without an ffmpeg path, files, folders and profiles still work; create_transcoder is what fails.
SimTranscoding::SimTranscoding(Core& core, AvLoader& loader, std::optional<fs::path> ffmpeg)
    : core_(core), loader_(loader), ffmpeg_(std::move(ffmpeg)) {}

SimTranscoding::SimTranscoding(Core& core, AvLoader& loader) : SimTranscoding(core, loader, locate_ffmpeg()) {}

base::Result<std::unique_ptr<platform::StorageFile>> SimTranscoding::file_from_path(const std::string& path) {
  const fs::path p = base::to_path(path);
  if (!p.is_absolute()) return base::err(kBadParameter);
  std::error_code ec;
  // A folder, or a path that cannot be examined, gets the same error as a missing file.
  if (!fs::is_regular_file(p, ec)) return base::err(kNoFile);
  return std::unique_ptr<platform::StorageFile>(std::make_unique<SimFile>(p));
}

base::Result<std::unique_ptr<platform::StorageFolder>> SimTranscoding::folder_from_path(const std::string& path) {
  const fs::path p = base::to_path(path);
  if (!p.is_absolute()) return base::err(kBadParameter);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return base::err(kNoFolder);
  return std::unique_ptr<platform::StorageFolder>(std::make_unique<SimFolder>(p));
}

base::Result<std::unique_ptr<EncodingProfile>> SimTranscoding::profile_from_file(platform::StorageFile& file) {
  QB_TRY(info, read_media_info(loader_, file.path()));
  return std::unique_ptr<EncodingProfile>(std::make_unique<SimProfile>(*info));
}

base::Result<std::unique_ptr<EncodingProfile>> SimTranscoding::create_mp4(platform::VideoEncodingQuality quality) {
  using Q = platform::VideoEncodingQuality;
  struct Defaults {
    Q quality;
    std::uint32_t w, h, bitrate;
  };
  // A quality is looked up here rather than calculated: kHD720p gives 1280 by 720 at 7,000,000
  // bits per second, and the code below adds 30/1 frames per second. A quality without a row ends
  // in the parameter error after the loop.
  static constexpr Defaults kDefaults[] = {
      {Q::kAuto, 0, 0, 0},
      {Q::kHD1080p, 1920, 1080, 15'000'000},
      {Q::kHD720p, 1280, 720, 7'000'000},
      {Q::kWvga, 800, 480, 1'500'000},
      {Q::kNtsc, 720, 480, 2'000'000},
      {Q::kPal, 720, 576, 2'000'000},
      {Q::kVga, 640, 480, 1'500'000},
      {Q::kQvga, 320, 240, 500'000},
      {Q::kUhd2160p, 3840, 2160, 40'000'000},
      {Q::kUhd4320p, 7680, 4320, 80'000'000},
  };
  for (const auto& d : kDefaults) {
    if (d.quality != quality) continue;
    MediaInfo info;
    info.has_video = true;
    info.width = d.w;
    info.height = d.h;
    info.rate = {30, 1};
    // Descriptive only: the output codec is fixed in transcode, and the journal names the source's
    // codec.
    info.codec = "h264";
    auto profile = std::make_unique<SimProfile>(info);
    profile->set_bitrate(d.bitrate);
    return std::unique_ptr<EncodingProfile>(std::move(profile));
  }
  return base::err(kBadParameter);
}

base::Result<std::unique_ptr<platform::MediaTranscoder>> SimTranscoding::create_transcoder() {
  if (!ffmpeg_) return base::err("Class not registered");
  // The transcoder refers to runner_ and the loader, so this object must outlive it and the jobs
  // it prepares; the ffmpeg path is copied.
  return std::unique_ptr<platform::MediaTranscoder>(std::make_unique<SimTranscoder>(core_, loader_, runner_, *ffmpeg_));
}

}  // namespace sim
