#include "base/file.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Makes the file `size` bytes long, the new ones holes. (libstdc++'s resize_file for Windows
// does not reach past 32 bits.)
void resize_with_holes(const fs::path& p, std::uint64_t size) {
#ifdef _WIN32
  HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool ok = ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
  ::CloseHandle(h);
  ASSERT_TRUE(ok);
#else
  fs::resize_file(p, size);
#endif
}

}  // namespace

TEST(AtomicWrite, ReplacesWholeAndLeavesNoTemporaries) {
  test_support::TempDir dir;
  const auto p = dir.path() / "config.json";
  ASSERT_TRUE(base::write_file_atomic(p, "first").ok());
  ASSERT_TRUE(base::write_file_atomic(p, "second, longer").ok());
  EXPECT_EQ(*base::read_file(p), "second, longer");
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(base::write_file_atomic(dir.path() / "missing" / "x.json", "x").ok());
}

TEST(AtomicWrite, AFailedReplaceSaysWhyAndLeavesNoTemporary) {
  test_support::TempDir dir;
  const auto taken = dir.path() / "taken";
  fs::create_directories(taken / "inside");
  auto st = base::write_file_atomic(taken, "x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "cannot replace " + taken.string() + ": Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, KeepAsideMovesTheUnreadableFile) {
  test_support::TempDir dir;
  const auto p = dir.path() / "library.json";
  ASSERT_TRUE(base::write_file_atomic(p, "{broken").ok());
  auto bad = base::keep_aside(p);
  ASSERT_TRUE(bad.ok()) << bad.error();
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(*base::read_file(*bad), "{broken");
  EXPECT_FALSE(base::read_file(p).ok());
}

// The reader of the program's own files: the whole text up to the bound; past it the file is
// kept aside unread; a folder in its place is left where it is.
TEST(OwnFiles, ReadWholeUpToTheBoundAndKeptAsideUnreadPastIt) {
  using Found = base::OwnFile::Found;
  test_support::TempDir dir;
  const auto p = dir.path() / "backup.txt";
  EXPECT_EQ(base::read_own_file(p, 8).found, Found::kMissing);

  ASSERT_TRUE(base::write_file_atomic(p, "12345678").ok());
  auto whole = base::read_own_file(p, 8);
  EXPECT_EQ(whole.found, Found::kText);
  EXPECT_EQ(whole.text, "12345678");

  // Holes past the first bytes: a file larger than any reader here could hold is not read.
  resize_with_holes(p, std::uint64_t{64} << 30);
  auto past = base::read_own_file(p, 8);
  EXPECT_EQ(past.found, Found::kTooLarge);
  EXPECT_EQ(past.why, "backup.txt is larger than 8 bytes and was not read; kept as backup.txt.bad");
  EXPECT_EQ(past.kept_as, dir.path() / "backup.txt.bad");
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(fs::file_size(past.kept_as), std::uintmax_t{64} << 30);

  fs::create_directories(p);
  EXPECT_EQ(base::read_own_file(p, std::uintmax_t{1} << 20).found, Found::kUnreadable);
  EXPECT_TRUE(fs::is_directory(p)) << "left where it is";
  EXPECT_EQ(base::bytes_text(std::uintmax_t{4} << 20), "4 MiB");
  EXPECT_EQ(base::bytes_text(64u << 10), "64 KiB");
}

namespace {

int entries(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicWrite, ReplacementsCommittedTogetherSucceedOrFailEachAlone) {
  test_support::TempDir dir;
  const auto big = dir.path() / "library.json";
  const auto small = dir.path() / "config.json";
  const auto taken = dir.path() / "taken";
  ASSERT_TRUE(base::write_file_atomic(big, "old").ok());
  fs::create_directories(taken / "inside");
  // Pieces of every size around the steps in which the content goes on to the disk.
  std::string expected;
  auto library = base::FileReplacement::begin(big);
  ASSERT_TRUE(library.ok()) << library.error();
  for (std::size_t n : {1u, (1u << 20) - 1, 1u << 20, 3u << 20, 7u}) {
    const std::string piece(n, static_cast<char>('a' + expected.size() % 26));
    expected += piece;
    ASSERT_TRUE(library->append(piece).ok());
  }
  EXPECT_EQ(*base::read_file(big), "old") << "nothing is replaced before the commit";
  auto config = base::FileReplacement::begin(small);
  auto blocked = base::FileReplacement::begin(taken);
  ASSERT_TRUE(config.ok() && blocked.ok());
  ASSERT_TRUE(config->append("{}").ok());
  ASSERT_TRUE(blocked->append("x").ok());

  base::FileReplacement* files[] = {&*library, &*blocked, &*config};
  const auto done = base::commit_together(files);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_TRUE(done[0].ok()) << done[0].error();
  ASSERT_FALSE(done[1].ok());
  EXPECT_EQ(done[1].error(), "cannot replace " + taken.string() + ": Is a directory");
  EXPECT_TRUE(done[2].ok()) << done[2].error();
  EXPECT_EQ(*base::read_file(big), expected);
  EXPECT_EQ(*base::read_file(small), "{}");
  EXPECT_EQ(entries(dir.path()), 3) << "no temporary file is left";
}

TEST(AtomicWrite, ADroppedReplacementLeavesTheFileAndNoTemporary) {
  test_support::TempDir dir;
  const auto p = dir.path() / "config.json";
  ASSERT_TRUE(base::write_file_atomic(p, "kept").ok());
  std::optional<base::FileReplacement> held;
  {
    auto r = base::FileReplacement::begin(p);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->append("never written").ok());
    held.emplace(std::move(*r));
  }
  EXPECT_EQ(entries(dir.path()), 2) << "the moved-from replacement removes nothing";
  held.reset();
  EXPECT_EQ(*base::read_file(p), "kept");
  EXPECT_EQ(entries(dir.path()), 1);
  EXPECT_FALSE(base::FileReplacement::begin(dir.path() / "missing" / "x.json").ok());
}
