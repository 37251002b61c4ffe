// The wallpaper fixture with the converter registered, small media made by the real
// FFmpeg, ffprobe read-backs, and waiting for a run's final event.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "wall/convert_run.h"
#include "wall_fixture.h"

namespace wall_test {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ConvertTest : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start(scenario_patch_);
    converter_ = wall::register_conversion(*sh_);
    fs::create_directories(home());
  }

  void TearDown() override {
    // A failed test must not leave a worker behind that outlives the shell.
    if (converter_) converter_->stop();
  }

  // Runs a program of this machine through the platform and expects it to succeed.
  platform::RunOutput run_tool(std::vector<std::string> argv) {
    platform::RunRequest req;
    req.argv = std::move(argv);
    auto r = sim_->processes().run(req);
    EXPECT_TRUE(r.ok()) << r.error();
    if (!r) return {};
    EXPECT_EQ(r->exit_code, 0) << r->err;
    return *r;
  }

  // Generated test media: `filters` is a lavfi graph, `extra` the encoder arguments.
  fs::path make_media(const std::string& name, const std::vector<std::string>& inputs,
                      const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
    for (const auto& in : inputs) argv.insert(argv.end(), {"-f", "lavfi", "-i", in});
    argv.insert(argv.end(), extra.begin(), extra.end());
    const fs::path out = home() / name;
    argv.push_back(out.string());
    run_tool(argv);
    return out;
  }

  // A second of a 160 x 120 test picture with a tone.
  fs::path make_clip(const std::string& name = "clip.mp4", int seconds = 1, const std::string& size = "160x120") {
    return make_media(name,
                      {"testsrc=size=" + size + ":rate=25:duration=" + std::to_string(seconds),
                       "sine=frequency=440:duration=" + std::to_string(seconds)},
                      {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  }

  fs::path make_tone(const std::string& name = "tone.wav") {
    return make_media(name, {"sine=frequency=440:duration=1"}, {"-c:a", "pcm_s16le"});
  }

  // "codec_type:codec_name" of each stream, and the first video stream's size.
  struct Probe {
    std::vector<std::string> streams;
    int width = 0;
    int height = 0;
  };
  Probe probe(const fs::path& file) {
    auto out = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of",
                         "json", file.string()});
    Probe p;
    auto j = base::parse_json(out.out);
    if (!j) return p;
    for (const auto& s : (*j)["streams"]) {
      p.streams.push_back(s.value("codec_type", "") + ":" + s.value("codec_name", ""));
      if (s.value("codec_type", "") == "video" && !p.width) {
        p.width = s.value("width", 0);
        p.height = s.value("height", 0);
      }
    }
    return p;
  }

  std::vector<Json> convert_events() {
    std::vector<Json> out;
    for (const auto& e : sent("isla:convert")) {
      EXPECT_EQ(e.label, "isla");
      out.push_back(e.payload);
    }
    return out;
  }

  base::Result<Json> start_run(const std::vector<std::string>& paths, const std::string& format) {
    return call("isla", "convert_start", {{"paths", paths}, {"format", format}});
  }

  // Runs the loop until the run's final event; then until the running flag is clear.
  std::optional<Json> wait_final(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::optional<Json> final;
    sh_->run_until(
        [&] {
          for (const auto& e : convert_events())
            if (e["finished"] == true) final = e;
          return final.has_value();
        },
        timeout);
    if (final) wait_idle(std::chrono::seconds(5));
    return final;
  }

  bool wait_idle(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (converter_->running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !converter_->running();
  }

  // Converts and returns the final event (null when none came).
  Json convert(const std::vector<std::string>& paths, const std::string& format) {
    sh_->take_events();
    auto r = start_run(paths, format);
    EXPECT_TRUE(r.ok()) << r.error();
    auto final = wait_final();
    EXPECT_TRUE(final.has_value()) << "no final event for " << format;
    return final.value_or(Json());
  }

  Json scenario_patch_ = Json::object();  // set before SetUp
  std::shared_ptr<wall::Converter> converter_;
};

}  // namespace wall_test
