// Scenes: loading alone/added/in the background, case-insensitive names, persistence, find by name.
#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace {

using engine::LoadMode;
using engine::Object;
using engine::Scenes;

// Fixture giving each test its own engine and three registered scenes. Members are built before
// the constructor body runs, so an engine already exists when the builders are registered. The
// builders hold this and write into builds, so they may run only while the fixture lives; builds
// is declared before eng and therefore outlives it.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    engine::setLogToStderr(false);
    // Each scene holds one root named after it, with a child "<name>Child".
    for (const char* n : {"MainMenu", "LevelMenu", "Game"}) {
      // The captured n is a pointer to a string literal, so it stays valid after the loop has
      // ended.
      Scenes::registerBuilder(n, [n, this](engine::Scene&) {
        // The key is the registered spelling, so a load asked for as "MAINMENU" still counts under
        // "MainMenu".
        ++builds[n];
        // For "Game" this gives the root "all_Game" with the child "GameChild". The two prefixes
        // differ, so a find by name tells root, child and scene apart.
        Object* r = Object::create(std::string("all_") + n);
        Object::create(std::string(n) + "Child", r);
      });
    }
  }
  std::map<std::string, int> builds;
  engine::Engine eng;
};

// Each load is only a request until the next step, so every check on names or objects follows a
// step.
TEST_F(SceneTest, SingleLoadReplacesAndSetsActiveSceneAdditiveKeepsIt) {
  Scenes::loadScene("MainMenu");
  eng.step(0.016f);
  EXPECT_EQ(Scenes::activeSceneName(), "MainMenu");
  Scenes::loadScene("LevelMenu", LoadMode::Additive);
  eng.step(0.016f);
  EXPECT_EQ(Scenes::activeSceneName(), "MainMenu") << "an added scene does not become active";
  EXPECT_EQ(Scenes::loadedSceneNames(), (std::vector<std::string>{"MainMenu", "LevelMenu"}));
  EXPECT_NE(engine::find("all_MainMenu"), nullptr);
  EXPECT_NE(engine::find("all_LevelMenu"), nullptr);
  // The default mode replaces everything loaded, the added LevelMenu as well as the active
  // MainMenu, within one step.
  Scenes::loadScene("Game");
  eng.step(0.016f);
  EXPECT_EQ(Scenes::activeSceneName(), "Game");
  EXPECT_EQ(Scenes::loadedSceneNames(), std::vector<std::string>{"Game"});
  EXPECT_EQ(engine::find("all_MainMenu"), nullptr);
  EXPECT_EQ(engine::find("all_LevelMenu"), nullptr);
}

TEST_F(SceneTest, NamesIgnoreCaseAndAreNotLoadedTwice) {
  engine::LogCapture cap;
  Scenes::loadScene("mainMenu");
  // Asked before any step, so the first request is still pending. It is matched without regard to
  // case and dropped, although its mode differs.
  Scenes::loadScene("MAINMENU", LoadMode::Additive);  // already loading
  eng.step(0.016f);
  EXPECT_EQ(builds["MainMenu"], 1);
  EXPECT_EQ(Scenes::activeSceneName(), "MainMenu") << "the registered spelling";
  EXPECT_TRUE(Scenes::isLoaded("mainmenu"));
  EXPECT_NE(Scenes::getScene("MainMenu"), nullptr);
  Scenes::loadScene("MainMenu", LoadMode::Additive);  // already loaded
  eng.step(0.016f);
  EXPECT_EQ(builds["MainMenu"], 1);
  EXPECT_EQ(Scenes::loadedSceneNames().size(), 1u);
  // One line for the request made while loading and one for the request made after loading.
  EXPECT_EQ(cap.count("already"), 2);
}

// The step after the request gives a wrongly accepted load its chance to complete before the scene
// list is checked.
TEST_F(SceneTest, UnknownSceneLogsAndChangesNothing) {
  engine::LogCapture cap;
  Scenes::loadScene("Nowhere");
  eng.step(0.016f);
  EXPECT_TRUE(cap.has("Scene 'Nowhere' is not registered"));
  EXPECT_TRUE(Scenes::loadedSceneNames().empty());
}

TEST_F(SceneTest, LoadAskedDuringFrameCompletesAtItsEndBackgroundOneFrameLater) {
  struct Loader : engine::Component {
    std::shared_ptr<const engine::SceneLoadOperation> op;
    bool asked = false;
    void update() override {
      // update runs again in the second frame, before the background load has completed. Without
      // this guard it would ask again, and the refused request would overwrite op with null.
      if (asked) return;
      asked = true;
      Scenes::loadScene("LevelMenu", LoadMode::Additive);
      op = Scenes::loadSceneAsync("Game", LoadMode::Additive);
    }
  };
  Object::create("loader")->addComponent<Loader>();
  eng.step(0.016f);  // asks for both; the plain load completes at this frame's end
  EXPECT_TRUE(Scenes::isLoaded("LevelMenu"));
  EXPECT_FALSE(Scenes::isLoaded("Game"));
  auto* loader = engine::find("loader")->getComponent<Loader>();
  ASSERT_TRUE(loader->op);
  EXPECT_FALSE(loader->op->isDone);
  eng.step(0.016f);
  EXPECT_TRUE(Scenes::isLoaded("Game"));
  EXPECT_TRUE(loader->op->isDone);
  EXPECT_EQ(builds["Game"], 1);
}

// The request is made between frames, so the first step leaves it pending and the second completes
// it. Until then the old scene stays whole and active.
TEST_F(SceneTest, BackgroundLoadAloneReplacesTheSceneWhenDone) {
  Scenes::loadScene("LevelMenu");
  eng.step(0.016f);
  auto op = Scenes::loadSceneAsync("mainmenu");
  ASSERT_TRUE(op);
  eng.step(0.016f);  // not yet: the old scene is still up and active
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(engine::find("all_LevelMenu"), nullptr);
  EXPECT_EQ(Scenes::activeSceneName(), "LevelMenu");
  EXPECT_EQ(Scenes::loadSceneAsync("MainMenu"), nullptr) << "already loading";
  Scenes::loadScene("mainMenu");  // a plain load of the same scene meanwhile is not a second load
  eng.step(0.016f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine::find("all_LevelMenu"), nullptr);
  EXPECT_NE(engine::find("all_MainMenu"), nullptr);
  EXPECT_EQ(Scenes::activeSceneName(), "MainMenu");
  EXPECT_EQ(builds["MainMenu"], 1);
}

TEST_F(SceneTest, PersistentObjectsSurviveSingleLoadsAndAreFound) {
  Scenes::loadScene("MainMenu");
  eng.step(0.016f);
  Object* music = Object::create("music");
  Object* kid = Object::create("musicChild", music);
  engine::dontDestroyOnLoad(kid);  // works on the root of the given object
  // An ObjectRef turns false once its object is destroyed, so it proves survival without touching
  // a raw pointer that might dangle.
  engine::ObjectRef ref = music;
  Scenes::loadScene("Game");
  eng.step(0.016f);
  EXPECT_TRUE(ref);
  EXPECT_EQ(engine::find("music"), music);
  EXPECT_EQ(engine::find("musicChild"), kid);
  EXPECT_EQ(Scenes::activeSceneName(), "Game");
}

// Order checked here: the build adds the component, awake runs after the build but within the same
// step, and start has run by the end of the next step. Being persistent must neither skip awake
// nor repeat it when another scene loads.
TEST_F(SceneTest, ObjectMadePersistentByABuilderIsReadiedWithTheScene) {
  struct Counter : engine::Component {
    int awakes = 0, starts = 0;
    void awake() override { ++awakes; }
    void start() override { ++starts; }
  };
  // The builder writes this local by reference, so the step that runs the build must come before
  // the test returns.
  Counter* counter = nullptr;
  Scenes::registerBuilder("Splash", [&](engine::Scene&) {
    Object* music = Object::create("music");
    counter = music->addComponent<Counter>();
    engine::dontDestroyOnLoad(music);
    EXPECT_EQ(counter->awakes, 0) << "not before the build ends";
  });
  Scenes::loadScene("Splash");
  eng.step(0.016f);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->awakes, 1);
  eng.step(0.016f);
  EXPECT_EQ(counter->starts, 1);
  Scenes::loadScene("Game");
  eng.step(0.016f);
  EXPECT_NE(engine::find("music"), nullptr);
  EXPECT_EQ(counter->awakes, 1);
}

TEST_F(SceneTest, FindSeesActiveObjectsOnlyAndChildrenByDirectName) {
  Scenes::loadScene("MainMenu");
  eng.step(0.016f);
  Object* root = engine::find("all_MainMenu");
  ASSERT_NE(root, nullptr);
  // The object sits two levels below the root, which separates find, which searches the whole
  // depth or follows a slash path, from findChild, which stops at one level.
  Object* deep = Object::create("deep", root->findChild("MainMenuChild"));
  EXPECT_EQ(engine::find("deep"), deep);
  EXPECT_EQ(engine::find("all_MainMenu/MainMenuChild/deep"), deep);
  EXPECT_EQ(root->findChild("deep"), nullptr) << "findChild looks at direct children only";
  root->findChild("MainMenuChild")->setActive(false);
  EXPECT_EQ(engine::find("deep"), nullptr) << "inside an inactive parent";
  EXPECT_EQ(engine::find("MainMenuChild"), nullptr);
  EXPECT_NE(root->findChild("MainMenuChild"), nullptr) << "findChild also sees inactive children";
}

TEST_F(SceneTest, UnloadDestroysTheSceneObjects) {
  Scenes::loadScene("MainMenu");
  // Both requests complete in the one step below, in the order asked: the replacing load first,
  // then the added one. The other order would remove Game again.
  Scenes::loadScene("Game", LoadMode::Additive);
  eng.step(0.016f);
  engine::ObjectRef game = engine::find("all_Game");
  ASSERT_TRUE(game);
  Scenes::unloadScene("game");
  EXPECT_TRUE(game) << "unloading waits for the end of the frame";
  eng.step(0.016f);
  EXPECT_FALSE(game);
  EXPECT_FALSE(Scenes::isLoaded("Game"));
  EXPECT_TRUE(Scenes::isLoaded("MainMenu"));
}

// MainMenu stays the active scene throughout, so a root made while Game is being built shows that
// the scene under construction takes precedence over the active one.
TEST_F(SceneTest, ObjectsMadeByBuilderBelongToTheBuiltScene) {
  Scenes::loadScene("MainMenu");
  eng.step(0.016f);
  Scenes::loadScene("Game", LoadMode::Additive);
  eng.step(0.016f);
  EXPECT_EQ(engine::find("all_Game")->scene(), Scenes::getScene("Game"));
  EXPECT_EQ(engine::find("all_MainMenu")->scene(), Scenes::getScene("MainMenu"));
  // Roots made by awake of a loaded scene's component belong to that scene.
  struct MakesRoot : engine::Component {
    void awake() override { Object::create("madeInAwake"); }
  };
  Scenes::registerBuilder("Extra", [](engine::Scene&) { Object::create("extra")->addComponent<MakesRoot>(); });
  Scenes::loadScene("Extra", LoadMode::Additive);
  eng.step(0.016f);
  EXPECT_EQ(engine::find("madeInAwake")->scene(), Scenes::getScene("Extra"));
  // Outside a build, new roots go to the active scene.
  EXPECT_EQ(Object::create("later")->scene(), Scenes::getScene("MainMenu"));
}

TEST_F(SceneTest, CanvasRootHasReferenceSizeAndScale) {
  Scenes::loadScene("Game");
  eng.step(0.016f);
  Object* canvas = Scenes::activeScene()->canvas();
  EXPECT_EQ(canvas, Scenes::activeScene()->canvas()) << "made once";
  EXPECT_EQ(canvas->name(), "Canvas");
  // 192 reference pixels make one world unit, so something 400 pixels wide on the canvas spans
  // about 2.08 units.
  EXPECT_FLOAT_EQ(canvas->transform().lossyScale().x, 1.0f / 192);
  EXPECT_EQ(engine::find("Canvas"), canvas);
}

}  // namespace
