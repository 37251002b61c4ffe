// The dock_icon command through the dispatcher of a running instance.
#include "app_fixture.h"

namespace {

using app_test::AppTest;
using base::Json;

TEST_F(AppTest, DockIconAnswersAPngDataUrlAndChecksItsArguments) {
  ASSERT_TRUE(start().ok());
  const std::string key = (dir.path() / "Windows/System32/notepad.exe").string();
  auto first = sh->invoke("main", "dock_icon", Json{{"key", key}, {"mac", true}});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->is_string());
  // The prefix fixes the media type and the start of the picture; the remaining bytes are left
  // open.
  EXPECT_EQ(first->get<std::string>().rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << "a PNG file";
  // Asking again for the same key and style must give the identical string.
  EXPECT_EQ(*sh->invoke("main", "dock_icon", Json{{"key", key}, {"mac", true}}), *first);

  auto missing = sh->invoke("main", "dock_icon", Json{{"key", key}});
  ASSERT_FALSE(missing.ok());
  // Matching stops at the colon, so the reason that follows may change its wording. A missing
  // argument and one of the wrong type share this form.
  EXPECT_EQ(missing.error().rfind("invalid args `mac` for command `dock_icon`: ", 0), 0u) << missing.error();
  auto wrong = sh->invoke("main", "dock_icon", Json{{"key", 5}, {"mac", false}});
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().rfind("invalid args `key` for command `dock_icon`: ", 0), 0u) << wrong.error();
}

}  // namespace
