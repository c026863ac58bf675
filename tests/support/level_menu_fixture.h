// Set-up of the menu tests: the game's fixture plus the menu scenes, a silent instant ad network, and
// the start-up path to the main menu with level selection and the game loaded beside it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ads/ad_mgr.h"
#include "engine/sound_source.h"
#include "engine/widgets.h"
#include "platform/ad_network.h"
#include "platform/store_links.h"
#include "scenes/menu_scenes.h"
#include "screens/level_menu.h"
#include "screens/panel_fade.h"
#include "screens/panel_main.h"
#include "services/music_script.h"
#include "tests/support/game_fixture.h"

namespace game_test {

class MenuTest : public GameTest {
 protected:
  MenuTest() {
    platform::AdSimulation sim;
    sim.latencySeconds = 0;
    net_ = platform::AdNetwork::installForTest(sim);
    Quorvel_tangram::scenes::registerMenuScenes();
    // The clips the screens play, so the tests hear clicks without the build's generated sounds.
    for (const char* name : {"click", "win", "bgmusic"})
      writeWav(dir_ / "res" / "sound" / (std::string(name) + ".wav"));
  }

  /// A short silent 16-bit mono PCM WAV file.
  static void writeWav(const fs::path& path) {
    fs::create_directories(path.parent_path());
    const std::uint32_t rate = 8000, samples = 800, data = samples * 2;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (std::uint32_t i = 0; i < samples; ++i) u16(0);
  }
  ~MenuTest() override {
    net_->waitIdle();
    platform::AdNetwork::install(nullptr);
  }

  /// From the start-up scene to the main menu, faded in, with the level and game scenes beside it.
  void startUp() {
    engine::Scenes::loadScene(Quorvel_tangram::scenes::kStartScene);
    stepSeconds(1.2);
  }
  /// From the main menu to the level grid as a player goes: Start, then the difficulty, each followed by
  /// its one-second slide.
  void openGrid(const char* difficulty = "btneasy") {
    tapObject("btnStart");
    stepSeconds(1.1);
    tapObject(difficulty);
    stepSeconds(1.1);
  }
  /// openGrid, then a tap on the level's button and its slide to the game screen.
  void openLevel(const char* level = "level1", const char* difficulty = "btneasy") {
    openGrid(difficulty);
    tapObject(level);
    stepSeconds(1.1);
  }
  /// Loads one scene alone and lets it start.
  void loadAlone(const char* scene) {
    engine::Scenes::loadScene(scene);
    step(4);
  }

  static Quorvel_tangram::LevelMenu& levels() {
    return *engine::find("levelScreen")->getComponent<Quorvel_tangram::LevelMenu>();
  }
  static Quorvel_tangram::PanelMain& menu() {
    return *engine::find("mainMenuScreen")->getComponent<Quorvel_tangram::PanelMain>();
  }
  static engine::Toggle& toggle(const char* name) { return *engine::find(name)->getComponent<engine::Toggle>(); }

  /// One-shot sounds started so far: every click and win adds a source to the sound object.
  static int clicks() {
    engine::Object* music = engine::find("music");
    return music ? static_cast<int>(music->getComponent<Quorvel_tangram::musicScript>()->asgroups.size()) : -1;
  }

  /// The level buttons under the grid's parent, in child order, by their numbers.
  static std::vector<int> gridNumbers() {
    std::vector<int> out;
    Quorvel_tangram::LevelMenu& m = levels();
    for (engine::Object* c : m.btnParent->children())
      if (c->name().rfind("level", 0) == 0 && c != m.levelButton.get()) out.push_back(std::stoi(c->name().substr(5)));
    return out;
  }
  static engine::Object* levelButton(int n) { return levels().buttonArray[n - 1].get(); }
  static bool lockShown(int n) { return levelButton(n)->findChild("lock")->getComponent<engine::Image>()->enabled(); }
  static bool numberShown(int n) { return levelButton(n)->findChild("Text")->getComponent<engine::Text>()->enabled(); }
  static engine::Color colourOf(int n) { return levelButton(n)->getComponent<engine::Image>()->color(); }

  /// Presses a button as the player would (it must be on screen) or, for one on another page, by click().
  void pressButton(const char* name) { tapObject(name); }

  std::shared_ptr<platform::AdNetwork> net_;
};

}  // namespace game_test
