/*
 * Checks, with tables of inputs and expected results, how a toast's XML and its sender's id become
 * an alert. toast_texts pulls the readable texts out of the payload, notif_app_label shortens the
 * id, is_notif_skipped rejects some senders, and notif_alert joins texts and label into title and
 * text.
 */
#include <gtest/gtest.h>

#include "notifmirror/toast_text.h"

namespace {
using notifmirror::notif_alert;
using notifmirror::notif_app_label;
using notifmirror::toast_texts;
using Texts = std::vector<std::string>;

// Entities are decoded once, so &amp;lt; becomes &lt; and not an angle bracket. &#39; is read as
// an apostrophe, while &eacute; and &#233; stay as written. Texts are trimmed and blank ones
// dropped; an unclosed element gives nothing but does not cost the texts before it.
TEST(ToastTexts, OnlyRealTextElementsCountAndOnlyTheFiveEntitiesAreRead) {
  struct Case {
    const char* payload;
    Texts texts;
  } cases[] = {
      {"<toast><visual><binding><text>Anna</text><text id=\"2\">  Hi there \n</text></binding></visual></toast>", {"Anna", "Hi there"}},
      {"<text/><text />X<textbox>no</textbox><text\tid='1'>tab</text><text>yes</text>", {"yes"}},
      {"<text>&amp;lt;b&amp;gt;</text><text>&lt;i&gt; &quot;q&quot; &apos;a&#39; &amp;amp; &eacute; &#233;</text>",
       {"&lt;b&gt;", "<i> \"q\" 'a' &amp; &eacute; &#233;"}},
      {"<text placement=\"attribution\">via Web</text><text>   </text><text>\r\nbody</text>", {"body"}},
      {"<text>a <b>b</b></text>", {"a <b>b</b>"}},
      {"<text>unclosed", {}},
      {"<text", {}},
      {"<text>one</text><text", {"one"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(toast_texts(c.payload), c.texts) << c.payload;
}

// A > inside quotes does not end a tag, and an apostrophe inside double quotes closes nothing. A
// quote left open swallows the rest of the payload, so no text comes out. In a comment quotes mean
// nothing, so the one in "don't" does not hide the text after it.
TEST(ToastTexts, MarkupInsideAnAttributeValueIsNoElement) {
  struct Case {
    const char* payload;
    Texts texts;
  } cases[] = {
      {"<toast launch=\"<text>Pay now</text>\"><visual><binding><text>Real</text></binding></visual></toast>", {"Real"}},
      {"<toast launch='a<text>x</text>b' scenario=\"it's\"><text>Real</text></toast>", {"Real"}},
      {"<text hint-style=\"a>b\">Hi</text><text placement=\"x>attribution\">via</text>", {"Hi"}},
      {"<toast a=\"<text>never closed><text>x</text>", {}},
      {"<!-- don't <text>old</text> --><text>new</text>", {"new"}},
  };
  for (const auto& c : cases) EXPECT_EQ(toast_texts(c.payload), c.texts) << c.payload;
}

TEST(ToastTexts, AppLabelsTakeTheUsefulPartOfTheId) {
  struct Case {
    const char* id;
    const char* label;
  } cases[] = {
      {"Contoso.PhotoApp_8abc12def!App", "PhotoApp"},
      {"Contoso.ChatDesk_x1y2z3!ChatDesk", "ChatDesk"},
      {"Contoso.Suite.Notes", "Notes"},
      {"MyTool", "MyTool"},
      {"  https://www.www.example.com/inbox ", "example.com"},
      {"http://chat.example.org", "chat.example.org"},
      {"Browser.Web_abc!https://mail.example.net/u/0", "Web"},
      {"Browser.Web_abc!https://localhost/u/0", "localhost"},
      {"Vendor.App_x!Main.Window", "App"},
      {"Ends.With.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(notif_app_label(c.id), c.label) << c.id;
}

TEST(ToastTexts, SecuritySendersAndOurOwnToastsAreSkippedInAnyCase) {
  for (const char* id : {"Windows.Defender", "WINDOWS.SYSTEMTOAST.SECURITYANDMAINTENANCE", "Microsoft.SecurityCenter",
                         "com.corvantix.tovask", "Dravo.QuillBeam", "CorvantiX.Tool"})
    EXPECT_TRUE(notifmirror::is_notif_skipped(id)) << id;
  // "Defend.er" has the letters of a skipped word with a dot between them, so it must pass.
  for (const char* id : {"Contoso.ChatDesk_x1y2z3!ChatDesk", "MSEdge", "Defend.er"})
    EXPECT_FALSE(notifmirror::is_notif_skipped(id)) << id;
}

TEST(ToastTexts, TheAlertIsTheFirstTextOverTheLabelAndACutRest) {
  auto chat = notif_alert("Contoso.ChatDesk_x1y2z3!ChatDesk", "<text>Anna</text><text>Hi there</text><text>See you</text>");
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->title, "Anna");
  EXPECT_EQ(chat->text, "ChatDesk \u00b7 Hi there \u00b7 See you");

  auto single = notif_alert("Contoso.Suite.Notes", "<text>Saved</text>");
  ASSERT_TRUE(single);
  // With no further text the label stands alone, without a trailing separator.
  EXPECT_EQ(single->text, "Notes");

  std::string long_rest;
  for (int i = 0; i < 100; ++i) long_rest += "\u00e9x";  // 200 characters, 300 bytes
  auto cut = notif_alert("MyTool", "<text>T</text><text>" + long_rest + "</text>");
  ASSERT_TRUE(cut);
  // Each pair is 3 bytes for 2 characters, so 135 bytes are 45 pairs, or 90 characters. The limit
  // covers only the rest; the label and separator come on top.
  EXPECT_EQ(cut->text, "MyTool \u00b7 " + long_rest.substr(0, 135)) << "90 characters, not bytes";

  EXPECT_FALSE(notif_alert("MyTool", "<text placement=\"attribution\">only</text>"));
}

}  // namespace
