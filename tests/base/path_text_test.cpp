#include "base/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/file.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

// How the system itself spells "café 日.json" in a folder: UTF-16 where paths are wide, the
// UTF-8 bytes elsewhere, written out so that no conversion of the compiler or library is trusted.
template <class Char = fs::path::value_type>
std::basic_string<Char> native_cafe_json() {
  if constexpr (sizeof(Char) == 1) {
    return "caf\xC3\xA9 \xE6\x97\xA5.json";
  } else {
    const Char wide[] = {'c', 'a', 'f', 0xE9, ' ', 0x65E5, '.', 'j', 's', 'o', 'n', 0};
    return wide;
  }
}

TEST(PathText, NamesOutsideAsciiRoundTripAndSplitIntoTheirParts) {
  struct Case {
    const char* text;
    const char* parent;
    const char* filename;
    const char* stem;
    const char* extension;
  };
  const Case cases[] = {
      {"Users/José/Vidéos/été.mp4", "Users/José/Vidéos", "été.mp4", "été", ".mp4"},
      {"Música/café 日.json", "Música", "café 日.json", "café 日", ".json"},
      {"Fotos/\xF0\x9F\x8E\xAC clip.webm", "Fotos", "\xF0\x9F\x8E\xAC clip.webm", "\xF0\x9F\x8E\xAC clip", ".webm"},
  };
  for (const Case& c : cases) {
    const fs::path p = base::to_path(c.text);
    EXPECT_EQ(base::path_text(p), c.text);
    EXPECT_EQ(base::generic_path_text(p), c.text);
    EXPECT_EQ(base::path_text(p.parent_path()), c.parent) << c.text;
    EXPECT_EQ(base::path_text(p.filename()), c.filename) << c.text;
    EXPECT_EQ(base::path_text(p.stem()), c.stem) << c.text;
    EXPECT_EQ(base::path_text(p.extension()), c.extension) << c.text;
    EXPECT_EQ(base::generic_path_text(base::to_path(c.parent) / base::to_path(c.filename)), c.text);
  }
}

TEST(PathText, TextThatIsNotUtf8StaysItsBytesOrBecomesReplacementCharacters) {
  const std::string bad = "a\xFF" "b.txt";
  if constexpr (sizeof(fs::path::value_type) == 1) {
    EXPECT_EQ(base::path_text(base::to_path(bad)), bad);
  } else {
    EXPECT_EQ(base::path_text(base::to_path(bad)), "a\xEF\xBF\xBD" "b.txt");
  }
}

// The file module's own names and texts: the file lands under exactly the name given, and the
// texts that name it (kept aside, too large) say it as it was given.
TEST(PathText, AFileNamedOutsideAsciiIsWrittenListedAndNamedAsGiven) {
  test_support::TempDir dir;
  const fs::path file = dir.path() / base::to_path("café 日.json");
  ASSERT_TRUE(base::write_file_atomic(file, "{\"a\": 1}").ok());
  ASSERT_TRUE(base::read_file(file).ok());
  EXPECT_EQ(*base::read_file(file), "{\"a\": 1}");

  std::set<fs::path::string_type> names;
  std::set<std::string> texts;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().native());
    texts.insert(base::path_text(entry.path().filename()));
  }
  EXPECT_EQ(names, std::set<fs::path::string_type>{native_cafe_json()});
  EXPECT_EQ(texts, std::set<std::string>{"café 日.json"});

  const base::OwnFile own = base::read_own_file(file, 4);
  EXPECT_EQ(own.found, base::OwnFile::Found::kTooLarge);
  EXPECT_EQ(own.why, "café 日.json is larger than 4 bytes and was not read; kept as café 日.json.bad");
  EXPECT_EQ(base::path_text(own.kept_as.filename()), "café 日.json.bad");
  EXPECT_TRUE(fs::exists(dir.path() / base::to_path("café 日.json.bad")));
}
