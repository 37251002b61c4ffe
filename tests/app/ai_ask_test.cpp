// The launcher's AI question against a fake of the five providers' API hosts on 127.0.0.1.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "spot/ai_ask.h"
#include "test_support/fake_https.h"

using namespace app_test;
using namespace std::chrono_literals;

namespace {

// The fake's certificate and the redirections are both made from this list, so a provider's host
// has to be here before a test can reach it.
const char* const kHosts[] = {"generativelanguage.googleapis.com", "api.openai.com", "api.deepseek.com",
                              "api.anthropic.com", "api.groq.com"};
// A recognisable text, so that a test can search errors for it and compare it with the header
// sent.
constexpr const char* kKey = "sk-test-7f3a9c";
const std::string kPrompt = "Responde en el idioma del usuario, claro y breve (máximo 6 frases). Sin rodeos.";

// Wraps the content as choices[0].message.content. It takes any JSON value, and to_json escapes
// the line breaks and quotes of a text.
std::string chat_reply(const Json& content) {
  return base::to_json(Json{{"choices", Json::array({Json{{"message", Json{{"content", content}}}}})}});
}

// Runs the app against one local fake that stands for every provider. The certificates need the
// test's directory, so AppTest::SetUp comes first, and the network options are filled in before
// start().
class AiAsk : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto certs = test_support::make_test_certificates(dir.path() / "certs", std::vector<std::string>(std::begin(kHosts), std::end(kHosts)));
    ASSERT_TRUE(certs.ok()) << certs.error();
    auto server = test_support::FakeHttps::start(*certs);
    ASSERT_TRUE(server.ok()) << server.error();
    fake = std::move(*server);
    // Requests keep the provider's real host name, in the address and in the Host header, while
    // the connection goes to the fake.
    for (const char* h : kHosts) options.net.connect_to.push_back(fake->connect_to(h));
    // Makes the client accept the authority that signed the fake's certificate; without it the TLS
    // handshake would fail.
    options.net.ca_file = certs->ca;
    ASSERT_TRUE(start().ok());
  }
  void settings(const std::string& preset, const std::string& key, const std::string& model = "") {
    // Writes straight into the state instead of calling set_config, so a test can plant a key or
    // preset exactly as written. The lock lasts until the function returns.
    auto d = state::app_state(*sh).lock();
    d->config.ai_preset = preset;
    d->config.ai_key = key;
    d->config.ai_model = model;
  }
  base::Result<Json> ask(const Json& q, const std::string& from = "spot") {
    return sh->invoke(from, "ai_ask", Json{{"q", q}}, 30s);
  }
  std::vector<Json> browsers_started() {
    // The simulator's journal holds other operations too; only detached starts of "explorer" count
    // as a browser opening.
    std::vector<Json> out;
    for (const auto& r : sim->journal())
      if (r.op == "spawn_detached" && r.args["argv"][0] == "explorer") out.push_back(r.args["argv"]);
    return out;
  }

  std::unique_ptr<test_support::FakeHttps> fake;
};

}  // namespace

// Runs one question through each preset and compares everything the fake received: host, path,
// headers and the body byte for byte.
TEST_F(AiAsk, EachPresetSendsItsOwnShapeToItsOwnHostAndItsAnswerIsRead) {
  struct Case {
    const char* preset;
    const char* host;
    const char* path;
    const char* model;
    // True for the form with the key in x-api-key and the system prompt as a member of its own;
    // false for the form with a Bearer key and the prompt as the first message.
    bool messages;
  };
  const Case cases[] = {
      {"gemini", "generativelanguage.googleapis.com", "/v1beta/openai/chat/completions", "gemini-2.0-flash", false},
      {"openai", "api.openai.com", "/v1/chat/completions", "gpt-4o-mini", false},
      {"deepseek", "api.deepseek.com", "/chat/completions", "deepseek-chat", false},
      {"anthropic", "api.anthropic.com", "/v1/messages", "claude-haiku-4-5", true},
      {"groq", "api.groq.com", "/openai/v1/chat/completions", "llama-3.3-70b-versatile", false},
  };
  // 79 characters, one of which, "á", takes two bytes in UTF-8. A source file saved in another
  // encoding would fail here and not in the body comparisons.
  ASSERT_EQ(kPrompt.size(), 80u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const std::string answer = std::string("\n  Respuesta de ") + c.preset + " \n";
    // The paths of the five cases all differ, so an answer set for one preset cannot satisfy
    // another.
    fake->answer(c.path, 200,
                 c.messages ? base::to_json(Json{{"content", Json::array({Json{{"text", answer}, {"type", "text"}}})}})
                            : chat_reply(answer));
    // The key and an empty model are trimmed of white space, the question is not.
    settings(c.preset, std::string(" \t") + kKey + "\n", "   ");
    // The fake's list grows over the cases. Exactly one more request means the question was
    // neither repeated nor sent to a second provider.
    const auto before = fake->requests().size();
    auto r = ask(" ¿Qué es un ñu? ");
    ASSERT_TRUE(r.ok()) << r.error();
    // The line break and spaces around the answer are gone, so the reply is trimmed before the
    // page gets it.
    EXPECT_EQ(*r, std::string("Respuesta de ") + c.preset);

    const auto seen = fake->requests();
    ASSERT_EQ(seen.size(), before + 1);
    const auto& req = seen.back();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.headers.at("host"), c.host);
    EXPECT_EQ(req.target, c.path);
    EXPECT_EQ(req.headers.at("user-agent"), "Quillbeam");
    EXPECT_EQ(req.headers.at("accept"), "*/*");
    EXPECT_EQ(req.headers.at("content-type"), "application/json");
    // Built with the spaces around the question, which have to reach the provider.
    const Json user{{"content", " ¿Qué es un ñu? "}, {"role", "user"}};
    std::string body;
    if (c.messages) {
      EXPECT_EQ(req.headers.at("x-api-key"), kKey);
      EXPECT_EQ(req.headers.at("anthropic-version"), "2023-06-01");
      EXPECT_FALSE(req.headers.contains("authorization"));
      body = base::to_json(Json{{"max_tokens", 600}, {"messages", Json::array({user})}, {"model", c.model}, {"system", kPrompt}});
    } else {
      EXPECT_EQ(req.headers.at("authorization"), std::string("Bearer ") + kKey);
      EXPECT_FALSE(req.headers.contains("x-api-key"));
      body = base::to_json(Json{{"max_tokens", 600},
                                {"messages", Json::array({Json{{"content", kPrompt}, {"role", "system"}}, user})},
                                {"model", c.model}});
    }
    EXPECT_EQ(req.body, body) << "keys in ascending order";
  }
}

TEST_F(AiAsk, AChosenModelAndALongQuestionAreSentAsTheServiceTakesThem) {
  fake->answer("/v1/chat/completions", 200, chat_reply("ok"));
  settings("openai", kKey, "  gpt-4.1  ");
  std::string q;
  for (int i = 0; i < 2500; ++i) q += "añ";  // 5000 characters, 7500 bytes
  ASSERT_TRUE(ask(q).ok());
  // Message 0 is the system prompt, so the question is message 1.
  const Json body = Json::parse(fake->requests().back().body);
  EXPECT_EQ(body["model"], "gpt-4.1");
  // The limit counts characters, not bytes: 4000 characters are 2000 times "añ", at 3 bytes each,
  // which makes 6000 bytes.
  EXPECT_EQ(body["messages"][1]["content"], q.substr(0, 6000)) << "the first 4000 characters";
}

TEST_F(AiAsk, RepliesWithoutAnAnswerAndServiceFailuresAreTheirTexts) {
  settings("groq", kKey);
  const char* path = "/openai/v1/chat/completions";
  // These replies all have status 200 and are valid JSON, so the "empty" error comes from their
  // content alone.
  const std::pair<std::string, const char*> empty_replies[] = {
      {R"({"choices":[]})", "no choice"},
      {R"({"choices":[{"message":{}}]})", "no content"},
      {R"({"choices":[{"message":{"content":7}}]})", "content not a text"},
      {chat_reply(" \n\t "), "only white space"},
      {R"([1])", "not an object"},
  };
  for (const auto& [reply, what] : empty_replies) {
    fake->answer(path, 200, reply);
    EXPECT_EQ(ask("hola").error(), "empty") << what;
  }
  // The provider's error text repeats the key; the page must get the status and nothing of the
  // body.
  fake->answer(path, 401, std::string(R"({"error":"invalid key )") + kKey + "\"}");
  EXPECT_EQ(ask("hola").error(), "HTTP 401");
  // Read from the built request, so the 40 seconds need not be waited out.
  EXPECT_EQ(spot::ai_request(*spot::find_ai_provider("groq"), kKey, "m", "q").total_timeout, 40s);
}

// A question that got no answer says why in the user's language, the library's text after it;
// a refusal stays its status, which the launcher words itself.
TEST_F(AiAsk, AQuestionWithoutAnAnswerSaysWhyInTheUsersLanguage) {
  const char* path = "/openai/v1/chat/completions";
  // The reply holds the key because a parse error may quote the text it failed on.
  fake->answer(path, 200, std::string("<html>bad key ") + kKey + "</html>");
  net::TestHooks closed = options.net, untrusted = options.net;
  // Sends the host to port 1 of this machine, where no server is expected to listen, so the
  // connection is refused at once.
  closed.connect_to = {"api.groq.com:443:127.0.0.1:1"};
  auto stranger = test_support::make_test_certificates(dir.path() / "other", {"api.groq.com"});
  ASSERT_TRUE(stranger.ok()) << stranger.error();
  untrusted.ca_file = stranger->ca;  // not the authority that signed the fake's
  struct Case {
    const char* what;
    net::TestHooks hooks;
    std::string key;
    state::UiLang lang;
    std::string error;  // its start
  };
  const Case cases[] = {
      {"nobody listening", closed, kKey, state::UiLang::kSpanish, "sin conexión con el servicio (Failed to connect to "},
      {"an untrusted certificate", untrusted, kKey, state::UiLang::kFrench,
       "la connexion sécurisée au service a échoué (SSL certificate problem"},
      {"a key with a line break", options.net, std::string("sk-a\nX-Other: ") + kKey, state::UiLang::kEnglish,
       "the question couldn't be sent (the request header Authorization holds a line break)"},
      {"a reply that is not JSON", options.net, kKey, state::UiLang::kSpanish, "respuesta inesperada del servicio (parse error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state::set_ui_lang(c.lang);
    // Calls ask_ai directly, with a client made from the case's own hooks, since the running app
    // was started with the fixture's.
    const auto r = spot::ask_ai(net::Client(c.hooks), {"groq", c.key, ""}, "hola");
    ASSERT_FALSE(r.ok());
    // rfind with position 0 tests for a prefix. Only the start is compared because the library's
    // text goes on with details such as a port.
    EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
    EXPECT_TRUE(r.error().ends_with(")")) << r.error();
    EXPECT_EQ(r.error().find("X-Other"), std::string::npos) << "the key is part of no error";
    EXPECT_EQ(r.error().find(kKey), std::string::npos) << "the key is part of no error";
  }
  // The closed port gets no connection, the untrusted certificate stops at the handshake and the
  // broken key is refused before sending, so one request of the four is left.
  EXPECT_EQ(fake->requests().size(), 1u) << "only the one with an answer reached the service";

  state::set_ui_lang(state::UiLang::kFrench);
  fake->answer(path, 500, "{}");
  EXPECT_EQ(spot::ask_ai(net::Client(options.net), {"groq", kKey, ""}, "hola").error(), "HTTP 500");
}

// A preset the table does not know is refused: the user's key is not sent to any provider, and
// an empty key is refused before the preset is looked at.
TEST_F(AiAsk, AnUnknownPresetOrAnEmptyKeySendsNothing) {
  // An answer stands ready for groq, so a fallback to that provider would show up as "from groq"
  // instead of an error.
  fake->answer("/openai/v1/chat/completions", 200, chat_reply("from groq"));
  // Names are matched exactly: another case or a trailing space makes the preset unknown.
  for (const char* preset : {"Gemini", "claude", "", "groq "}) {
    settings(preset, kKey);
    EXPECT_EQ(ask("hola").error(), "preset") << preset;
  }
  // U+3000, the ideographic space, counts as white space as well, so this key is empty once
  // trimmed.
  settings("gemini", " \u3000\n ");
  EXPECT_EQ(ask("hola").error(), "no_key");
  // Both the preset and the key are wrong here; "no_key" shows which check comes first.
  settings("nonsense", "");
  EXPECT_EQ(ask("hola").error(), "no_key");
  EXPECT_TRUE(fake->requests().empty()) << "nothing left this machine's test hosts";

  EXPECT_FALSE(ask(Json(5)).ok()) << "q must be a text";
}

// Another window's settings change cannot send the user's key to another provider: the key
// still goes where the main window chose.
TEST_F(AiAsk, OnlyTheMainWindowChoosesTheProviderTheKeyGoesTo) {
  // Sends a whole record back, as a page does: the window's own copy from get_state with the patch
  // laid over it.
  const auto change = [&](const std::string& from, const Json& patch) {
    Json config = (*sh->invoke(from, "get_state"))["config"];
    config.update(patch);
    return sh->invoke(from, "set_config", Json{{"config", config}});
  };
  ASSERT_TRUE(change("main", {{"aiPreset", "groq"}, {"aiKey", kKey}}).ok());
  fake->answer("/openai/v1/chat/completions", 200, chat_reply("from groq"));
  fake->answer("/v1/chat/completions", 200, chat_reply("from openai"));
  for (const char* other : {"spot", "dock", "wall-0", "wedit"}) {
    // Two settings in one change: the provider must be dropped and the frame rate kept, without
    // the command failing.
    auto r = change(other, {{"aiPreset", "openai"}, {"sceneFps", 30}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["aiPreset"], Json("groq")) << other;
    EXPECT_EQ((*r)["sceneFps"], 30) << other << ": the rest of the change stays";
    EXPECT_EQ(*ask("hola"), Json("from groq")) << other;
  }
  for (const auto& req : fake->requests()) EXPECT_EQ(req.headers.at("host"), "api.groq.com");

  // The same change from the main window does take effect, so the refusals above depend on the
  // sender.
  ASSERT_TRUE(change("main", {{"aiPreset", "openai"}}).ok());
  EXPECT_EQ(*ask("hola"), Json("from openai"));
  EXPECT_EQ(fake->requests().back().headers.at("host"), "api.openai.com");
}

TEST_F(AiAsk, TheKeyPageOfEachPresetOpensInTheBrowserAndNoOther) {
  const std::pair<const char*, const char*> pages[] = {
      {"groq", "https://console.groq.com/keys"},
      {"gemini", "https://aistudio.google.com/apikey"},
      {"openai", "https://platform.openai.com/api-keys"},
      {"deepseek", "https://platform.deepseek.com/api_keys"},
      {"anthropic", "https://console.anthropic.com/settings/keys"},
  };
  std::vector<Json> wanted;
  for (const auto& [preset, url] : pages) {
    auto r = sh->invoke("main", "ai_key_page", Json{{"preset", preset}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, Json(nullptr));
    wanted.push_back(Json::array({"explorer", url}));
  }
  for (const char* other : {"claude", "Groq", ""})
    EXPECT_EQ(sh->invoke("main", "ai_key_page", Json{{"preset", other}}).error(), "preset") << other;
  // Compared after the refused presets, so the list also proves that those opened no page.
  EXPECT_EQ(browsers_started(), wanted);
}
