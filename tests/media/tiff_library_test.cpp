// libtiff, loaded when a TIFF picture is first read: a library that cannot be loaded is the
// decoding's error, never a crash.
#include "media/tiff_library.h"

#include <gtest/gtest.h>

TEST(TiffLibrary, LoadedOnceOnFirstUse) {
  auto first = media::tiff_library();
  ASSERT_TRUE(first.ok()) << first.error();
  auto again = media::tiff_library();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*first, *again);
}

TEST(TiffLibrary, WhatCannotBeLoadedSaysWhy) {
  struct Case {
    std::vector<std::string> names;
    std::string error_has;
  };
  const Case cases[] = {
      {{"libqb-no-such-tiff.so"}, "libqb-no-such-tiff.so"},
      // A library that loads but is not libtiff: the functions it lacks are named.
      {{"libz.so.1"}, "libz.so.1 has no TIFFOpenOptionsAlloc, TIFFOpenOptionsFree"},
  };
  for (const auto& c : cases) {
    auto lib = media::load_tiff(c.names);
    ASSERT_FALSE(lib.ok()) << c.error_has;
    EXPECT_NE(lib.error().find(c.error_has), std::string::npos) << lib.error();
  }
  EXPECT_TRUE(media::load_tiff({"libqb-no-such-tiff.so", "libtiff.so.6"}).ok()) << "the next name is tried";
}
