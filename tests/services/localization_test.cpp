// Tests of Localization, TextLocalizer and the scene singleton base.
#include "services/localization.h"

#include <fstream>
#include <iterator>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "services/text_localizer.h"
#include "services_fixture.h"

namespace {

using Quorvel_tangram::Localization;
using Quorvel_tangram::TextLocalizer;
using services_test::ServicesTest;

// Pins how string tables are parsed, selected and reported, how labels follow the selected
// language, and how the scene's single instance is found. Tests put a Localization with in-memory
// tables on an object of its own and watch it through GetString, the onLocalize notices,
// problems() and the captured log. Labels subscribe to that instance while they are being set up,
// so tests with labels create the instance first. Tests that destroy an object run a frame with
// step() before they check what is left.
class LocalizationTest : public ServicesTest {
 protected:
  // The default tables share both keys, so the text that comes back tells which index is selected:
  // "Hello" means 0 and "Bonjour" means 1. The tables are assigned after addComponent has
  // returned, which is early enough because parsing waits for the first use.
  Localization* makeLocalization(std::vector<Quorvel_tangram::TextResource> tables = {
                                     {"English", "title = Tangram\ngreeting = Hello\n"},
                                     {"French", "title = Tangram FR\ngreeting = Bonjour\n"}}) {
    auto* l = engine::Object::create("Localization")->addComponent<Localization>();
    l->languages = std::move(tables);
    return l;
  }
  // The label has to be there before the localizer, because a localizer that finds no label
  // removes itself. "unset" is no table's text and no key, so a label the localizer did not write
  // to stands out.
  engine::Text* makeLabel(const std::string& name, const std::string& key) {
    engine::Object* o = engine::Object::create(name);
    auto* text = o->addComponent<engine::Text>();
    text->setText("unset");
    o->addComponent<TextLocalizer>(key);
    return text;
  }
};

TEST_F(LocalizationTest, LookupBeforeAnySelectionSelectsTheFirstTable) {
  Localization* l = makeLocalization();
  int notices = 0;
  l->onLocalize.addListener([&] { ++notices; });
  EXPECT_TRUE(l->data.empty()) << "nothing parsed before the first use";
  // Asking for the current table reports that there is none; it does not make a selection, which
  // is left to the lookup below.
  EXPECT_FALSE(l->CurrentData().has_value());
  // One lookup does three things here: it parses both tables, selects index 0 and fires onLocalize
  // once. That is why data holds two entries afterwards although one table was needed.
  EXPECT_EQ(l->GetString("greeting"), "Hello");
  EXPECT_EQ(l->data.size(), 2u);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(Localization::Get("title"), "Tangram");
  EXPECT_EQ(notices, 1) << "a later lookup selects nothing again";
}

TEST_F(LocalizationTest, SetLanguageIgnoresIndicesOutsideTheTables) {
  Localization* l = makeLocalization();
  int notices = 0;
  l->onLocalize.addListener([&] { ++notices; });
  l->SetLanguage(1);
  EXPECT_EQ(l->GetString("greeting"), "Bonjour");
  EXPECT_EQ(notices, 1);
  // With two tables the valid indices are 0 and 1. The loop tries the first index past the end,
  // one further out and a negative one. A rejected index must neither fall back to 0 nor fire
  // onLocalize, so French stays selected and the count stays 1.
  for (int bad : {2, 3, -1}) {
    SCOPED_TRACE(bad);
    l->SetLanguage(bad);
    EXPECT_EQ(l->GetString("greeting"), "Bonjour");
    EXPECT_EQ(notices, 1);
  }
  l->SetLanguage(0);
  EXPECT_EQ(l->GetString("greeting"), "Hello");
  EXPECT_EQ(notices, 2);
}

TEST_F(LocalizationTest, MissingKeysAnswerThemselves) {
  Localization* l = makeLocalization();
  // Keys match exactly: "Greeting" differs from a real key in case and "greeting " in a trailing
  // space, and neither is folded or trimmed to fit. The empty string is handled like any other
  // absent key.
  for (const char* key : {"noTip", "", "Greeting", "greeting "}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(l->GetString(key), key);
  }
}

TEST_F(LocalizationTest, NoTablesAtAllShowKeysAndSayItOnce) {
  Localization* l = makeLocalization({});
  engine::LogCapture log;
  EXPECT_EQ(l->GetString("title"), "title");
  // The lookup is repeated because the message may appear once per instance, not once per lookup,
  // while the key is still returned both times.
  EXPECT_EQ(l->GetString("title"), "title");
  EXPECT_EQ(log.count("no string table is assigned"), 1);
}

TEST_F(LocalizationTest, SubscribersAreCalledInOrderUntilRemoved) {
  Localization* l = makeLocalization();
  std::string calls;
  // addListener returns a handle, and removal goes by that handle; the listeners added after it
  // keep their order.
  auto a = l->onLocalize.addListener([&] { calls += "a"; });
  l->onLocalize.addListener([&] { calls += "b"; });
  l->onLocalize.addListener([&] { calls += "c"; });
  l->SetLanguage(0);
  l->onLocalize.removeListener(a);
  l->SetLanguage(1);
  // SetLanguage(0) runs a, b and c, giving "abc". With a removed, SetLanguage(1) appends "bc",
  // which makes "abcbc".
  EXPECT_EQ(calls, "abcbc");
}

TEST_F(LocalizationTest, RepeatedTableNameKeepsTheFirst) {
  Localization* l = makeLocalization({{"English", "k = one"}, {"English", "k = two"}});
  engine::LogCapture log;
  // Generate() parses without waiting for a lookup. The log capture is created before it so that
  // the duplicate-name message, which is logged during parsing, is counted.
  l->Generate();
  EXPECT_EQ(log.count("two string tables are named \"English\""), 1);
  EXPECT_EQ(l->GetString("k"), "one");
}

TEST_F(LocalizationTest, ShippedTablesLoadInIndexOrderWithEveryScreenKey) {
  services_test::useResourceRoots({TANGRAM_CONTENT_DIR});
  std::vector<Quorvel_tangram::TextResource> tables = Quorvel_tangram::loadShippedStringTables();
  ASSERT_GE(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "English");
  Localization* l = makeLocalization(tables);
  // An absent key is answered with the key itself, so a result that differs from the key proves an
  // entry was found. No language has been set, so the first lookup selects index 0, the English
  // table.
  for (const char* key : {"btneasy", "btnmedium", "btnadvanced", "btnhard", "btnexpert", "levelTitle", "continue",
                          "lb_ins", "tipRemain", "levelComplete"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(l->GetString(key), key);
  }
}

// ---- damaged tables ---------------------------------------------------------------------------

TEST_F(LocalizationTest, AMissingOrRefusedTableShowsEnglishAndKeepsTheOtherIndices) {
  // Each case damages the middle one of three tables, so the same checks show both the fallback at
  // index 1 and the unchanged meaning of index 2. The problem field is a fragment searched for in
  // the message, not the whole message.
  struct Case {
    const char* what;
    Quorvel_tangram::TextResource french;
    const char* problem;
  };
  const Case cases[] = {
      {"missing", {"French", "", "strings/French", true}, "string table \"strings/French\" cannot be read"},
      {"garbage",
       {"French", "\x89PNG\r\n\x1a\n\0\0", "strings/French.txt"},
       "string table \"strings/French.txt\" line 1: is not UTF-8 text; table refused"},
      {"no entries", {"French", "<html>\n</html>\n", "strings/French.txt"}, "not one line holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Localization* l = makeLocalization(
        {{"English", "title = Tangram\ngreeting = Hello\n"}, c.french, {"German", "title = T\ngreeting = Hallo"}});
    engine::LogCapture log;
    l->SetLanguage(1);
    // Index 1 stays selectable although its table is unusable; its lookups are answered from the
    // English table.
    EXPECT_EQ(l->GetString("greeting"), "Hello");
    EXPECT_EQ(l->GetString("title"), "Tangram");
    l->SetLanguage(2);
    EXPECT_EQ(l->GetString("greeting"), "Hallo") << "the tables after a bad one keep their index";
    EXPECT_EQ(log.lines().size(), 0u) << "the scene's instance only notes the damage";
    ASSERT_EQ(l->problems().size(), 1u);
    EXPECT_NE(l->problems()[0].find(c.problem), std::string::npos) << l->problems()[0];
    EXPECT_NE(l->problems()[0].find("English is shown instead"), std::string::npos) << l->problems()[0];
    // Damage is collected in problems() while parsing and reaches the log when this is called,
    // hence no lines before it and one matching line after it.
    l->reportProblems();
    EXPECT_EQ(log.count(c.problem), 1);
    // The instance must be gone before the next case makes its own, since a second live instance
    // destroys its own object on waking.
    engine::destroy(&l->object());
    step();
  }
}

TEST_F(LocalizationTest, WithoutItsEnglishTableTheGameShowsTheBuiltInEnglish) {
  const Quorvel_tangram::TextResource french{"French", "title = Tangram FR\ngreeting = Bonjour\n"};
  // English is lost in two ways: once flagged as missing and once refused, because byte 0xFF
  // cannot occur in UTF-8 text.
  for (const Quorvel_tangram::TextResource& english :
       {Quorvel_tangram::TextResource{"English", "", "strings/English", true},
        Quorvel_tangram::TextResource{"English", "\xFF\xFE garbage", "strings/English.txt"}}) {
    SCOPED_TRACE(english.text);
    Localization* l = makeLocalization({english, french});
    // The fallback is set before the first lookup so that parsing can use it. Index 0 still
    // belongs to English, so the default selection gives "Hi", and French remains at index 1.
    l->fallbackEnglish = Quorvel_tangram::TextResource{"English", "title = Built in\ngreeting = Hi\n"};
    EXPECT_EQ(l->GetString("greeting"), "Hi") << "not the next table's French";
    l->SetLanguage(1);
    EXPECT_EQ(l->GetString("greeting"), "Bonjour");
    ASSERT_EQ(l->problems().size(), 1u);
    EXPECT_NE(l->problems()[0].find("the built-in English texts are shown"), std::string::npos) << l->problems()[0];
    engine::destroy(&l->object());
    step();
  }
}

TEST_F(LocalizationTest, AKeyATableLacksShowsItsEnglishTextAndIsNamedOnce) {
  Localization* l = makeLocalization({{"English", "title = Tangram\ngreeting = Hello\n", "strings/English.txt"},
                                      {"French", "title = Tangram FR\n", "strings/French.txt"},
                                      {"German", "title = Tangram DE\nextra = nur hier\n", "strings/German.txt"}});
  // The built-in text adds a third key, farewell, which none of the three tables has. A lookup
  // under French therefore tries French, then the English table, then this text, and finally
  // returns the key.
  l->fallbackEnglish = Quorvel_tangram::TextResource{"English", "title = T\ngreeting = G\nfarewell = Bye\n"};
  l->SetLanguage(1);
  EXPECT_EQ(l->GetString("title"), "Tangram FR");
  EXPECT_EQ(l->GetString("greeting"), "Hello") << "the English table's text wins over the built-in one";
  EXPECT_EQ(l->GetString("farewell"), "Bye") << "a key the English table lacks too: the built-in text";
  EXPECT_EQ(l->GetString("nowhere"), "nowhere") << "a key no English text has";
  // All three tables are compared with the English keys, although French is the one selected.
  // English lacks farewell; French and German lack farewell and greeting. The messages follow
  // table order and name farewell first, although the built-in text defines it last.
  const std::vector<std::string> expected = {
      "Localization: string table \"strings/English.txt\" lacks key \"farewell\"; its built-in English text is shown",
      "Localization: string table \"strings/French.txt\" lacks keys \"farewell\", \"greeting\"; their English "
      "texts are shown",
      "Localization: string table \"strings/German.txt\" lacks keys \"farewell\", \"greeting\"; their English "
      "texts are shown",
  };
  // Comparing the whole list also pins what is not reported: German's surplus key "extra" and the
  // lookup of "nowhere".
  EXPECT_EQ(l->problems(), expected);
}

TEST_F(LocalizationTest, TheBuiltInEnglishIsTheShippedEnglishTable) {
  // Binary mode keeps the line endings as they are in the file, so the comparison below is byte
  // for byte.
  std::ifstream in(std::string(TANGRAM_CONTENT_DIR) + "/strings/English.txt", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as an empty string. Stopping here reports that directly
  // instead of as a mismatch, and keeps two empty texts from passing as equal.
  ASSERT_FALSE(shipped.empty());
  const Quorvel_tangram::TextResource builtIn = Quorvel_tangram::builtInEnglishTable();
  EXPECT_EQ(builtIn.name, "English");
  EXPECT_EQ(builtIn.text, shipped);
}

TEST_F(LocalizationTest, ShippedTablesKeepASlotForAMissingOne) {
  const std::filesystem::path root = dir_ / "tables";
  std::filesystem::create_directories(root / "strings");
  // The list names three tables without an extension, but files are written for English and German
  // alone. Each temporary stream closes at the end of its statement, so the contents are on disk
  // before the tables are loaded.
  std::ofstream(root / "strings" / "languages.json")
      << R"({"tables": ["strings/English", "strings/French", "strings/German"]})";
  std::ofstream(root / "strings" / "English.txt") << "greeting = Hello\n";
  std::ofstream(root / "strings" / "German.txt") << "greeting = Hallo\n";
  services_test::useResourceRoots({root});
  const std::vector<Quorvel_tangram::TextResource> tables = Quorvel_tangram::loadShippedStringTables();
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_FALSE(tables[0].missing);
  EXPECT_EQ(tables[0].file, (root / "strings" / "English.txt").string());
  // The entry for the absent file takes its name from the listed path and keeps its place, so
  // German stays at index 2. Dropping it would shift the indices passed to SetLanguage.
  EXPECT_EQ(tables[1].name, "French");
  EXPECT_TRUE(tables[1].missing);
  EXPECT_EQ(tables[2].name, "German");
  EXPECT_EQ(tables[2].text, "greeting = Hallo\n");
}

// ---- text localizers -------------------------------------------------------------------------

TEST_F(LocalizationTest, LabelShowsItsTextAndFollowsLanguageChanges) {
  makeLocalization();
  engine::Text* title = makeLabel("title", "title");
  engine::Text* missing = makeLabel("other", "noSuchKey");
  // No frame has run since the labels were made, so the localizer must write the text while it is
  // being added.
  EXPECT_EQ(title->text(), "Tangram");
  EXPECT_EQ(missing->text(), "noSuchKey");
  Localization::Instance()->SetLanguage(1);
  EXPECT_EQ(title->text(), "Tangram FR");
}

TEST_F(LocalizationTest, LabelReactivatedAfterALanguageChangeShowsTheNewText) {
  Localization* l = makeLocalization();
  engine::Text* label = makeLabel("greeting", "greeting");
  EXPECT_EQ(label->text(), "Hello");
  label->object().setActive(false);
  l->SetLanguage(1);
  label->setText("stale");  // what the label shows while hidden is not what matters
  // The change to French was announced before "stale" was written, so no earlier notice can
  // produce "Bonjour". The localizer has to look its key up again on reactivation.
  label->object().setActive(true);
  EXPECT_EQ(label->text(), "Bonjour");
}

TEST_F(LocalizationTest, DestroyedLabelUnsubscribes) {
  Localization* l = makeLocalization();
  engine::Text* label = makeLabel("greeting", "greeting");
  EXPECT_EQ(l->onLocalize.listenerCount(), 1u);
  engine::destroy(&label->object());
  step();
  EXPECT_EQ(l->onLocalize.listenerCount(), 0u);
  l->SetLanguage(1);  // reaches no destroyed label
}

TEST_F(LocalizationTest, LocalizerWithoutLabelOrKeyRemovesItself) {
  makeLocalization();
  engine::LogCapture log;
  engine::Object* noLabel = engine::Object::create("noLabel");
  noLabel->addComponent<TextLocalizer>("title");
  engine::Object* noKey = engine::Object::create("noKey");
  // This object does have a label, which leaves the empty key as the sole reason for removal. The
  // text "kept" shows that the label was not overwritten on the way.
  auto* text = noKey->addComponent<engine::Text>();
  text->setText("kept");
  noKey->addComponent<TextLocalizer>("");
  step();
  EXPECT_EQ(noLabel->getComponent<TextLocalizer>(), nullptr);
  EXPECT_EQ(noKey->getComponent<TextLocalizer>(), nullptr);
  EXPECT_EQ(text->text(), "kept");
  EXPECT_EQ(log.count("TextLocalizer on \"noLabel\": no text label; removed"), 1);
  EXPECT_EQ(log.count("TextLocalizer on \"noKey\": empty key; removed"), 1);
  EXPECT_EQ(Localization::Instance()->onLocalize.listenerCount(), 0u);
}

TEST_F(LocalizationTest, LabelsOfAReplacedInstanceDoNotUnsubscribeOthers) {
  Localization* first = makeLocalization();
  engine::Text* old = makeLabel("old", "greeting");
  engine::destroy(&first->object());
  step();
  Localization* second = makeLocalization();
  engine::Text* fresh = makeLabel("fresh", "greeting");
  ASSERT_EQ(second->onLocalize.listenerCount(), 1u);
  // The old label subscribed to the first instance, which is gone. If its teardown passed its
  // handle to whichever instance is current, it could remove the fresh label's listener, since
  // both labels were the first to subscribe to their instance.
  engine::destroy(&old->object());
  step();
  EXPECT_EQ(second->onLocalize.listenerCount(), 1u);
  second->SetLanguage(1);
  EXPECT_EQ(fresh->text(), "Bonjour");
}

TEST_F(LocalizationTest, CopiedLabelsLocalizeAndUnsubscribeOnTheirOwn) {
  Localization* l = makeLocalization();
  engine::Text* original = makeLabel("template", "greeting");
  engine::Object* copy = engine::Object::instantiate(original->object());
  step();
  auto* copiedText = copy->getComponent<engine::Text>();
  ASSERT_NE(copiedText, nullptr);
  ASSERT_NE(copy->getComponent<TextLocalizer>(), nullptr);
  // A localizer holds a reference to its label. If the copy kept the original's reference, it
  // would write its text into the original.
  EXPECT_EQ(copy->getComponent<TextLocalizer>()->text.get(), copiedText) << "its own label, not the original's";
  EXPECT_EQ(l->onLocalize.listenerCount(), 2u);
  engine::destroy(copy);
  step();
  EXPECT_EQ(l->onLocalize.listenerCount(), 1u);
  l->SetLanguage(1);
  EXPECT_EQ(original->text(), "Bonjour") << "the original is still subscribed";
}

// ---- the singleton base ----------------------------------------------------------------------

TEST_F(LocalizationTest, InstanceWarnsWhenTheSceneHasNone) {
  engine::LogCapture log;
  EXPECT_EQ(Localization::Instance(), nullptr);
  EXPECT_FALSE(Localization::IsInstance());
  EXPECT_EQ(Localization::Get("title"), "title");
  // Three calls may give two warnings, so one of them has to stay quiet. Instance() itself logs
  // one for a failed search, as the next test counts.
  EXPECT_EQ(log.count("An instance of Quorvel_tangram::Localization is needed in the scene, but there is none."), 2);
}

TEST_F(LocalizationTest, InstanceIsFoundStoredAndForgottenWhenGone) {
  Localization* l = makeLocalization();
  EXPECT_EQ(Localization::Instance(), l);
  EXPECT_TRUE(Localization::IsInstance());
  engine::destroy(&l->object());
  step();
  // The instance found earlier must not be handed out after its object is gone. The next
  // Instance() call searches again and warns.
  EXPECT_FALSE(Localization::IsInstance());
  engine::LogCapture log;
  EXPECT_EQ(Localization::Instance(), nullptr);
  EXPECT_EQ(log.count("is needed in the scene"), 1);
}

TEST_F(LocalizationTest, InactiveInstancesAreNotFound) {
  Localization* l = makeLocalization();
  engine::destroy(&l->object());
  step();
  engine::Object* holder = engine::Object::create("hidden");
  // The object is made inactive before the component is added, so the component has no chance to
  // wake on an active object and become the instance.
  holder->setActive(false);
  holder->addComponent<Localization>();
  engine::LogCapture log;
  EXPECT_EQ(Localization::Instance(), nullptr);
}

TEST_F(LocalizationTest, ASecondInstanceDestroysItsObjectOnWaking) {
  Localization* first = makeLocalization();
  engine::Object* extra = engine::Object::create("extra");
  // The weak reference turns false once the object is destroyed, which a plain pointer could not
  // show.
  engine::Ref<engine::Object> weak = extra;
  auto* second = extra->addComponent<Localization>();
  // The second instance gets a different greeting, so the last check can tell which instance
  // answers.
  second->languages = {{"Other", "greeting = Hi"}};
  step();
  EXPECT_FALSE(weak);
  EXPECT_EQ(Localization::Instance(), first);
  EXPECT_EQ(Localization::Get("greeting"), "Hello");
}

TEST_F(LocalizationTest, InstanceOnAPersistentObjectIsFound) {
  // The new scene has no Localization of its own, so an instance found after the load must be the
  // one that was kept.
  engine::Scenes::registerBuilder("Menu", [](engine::Scene&) { engine::Object::create("menuRoot"); });
  Localization* l = makeLocalization();
  engine::dontDestroyOnLoad(&l->object());
  engine::Scenes::loadScene("Menu");
  step();
  engine::LogCapture log;
  EXPECT_EQ(Localization::Instance(), l);
}

}  // namespace
