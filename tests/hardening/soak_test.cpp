// The whole game headless under seeded random input (taps, drags, back keys, hints, ads with random
// outcomes, rapid repeats) across every screen, with the invariants a player relies on checked each frame.
// The ad network keeps the game's stepped time on one report thread, so a seed replays the same run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/wiring/game_hooks.h"
#include "ads/ad_mgr.h"
#include "ads/ad_mgr_imp_admob.h"
#include "ads/ad_mob_reward_ad.h"
#include "app/driver/game_pieces.h"
#include "core/game_data.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/ad_network.h"
#include "platform/ad_test_units.h"
#include "platform/leaderboard.h"
#include "platform/store_links.h"
#include "screens/panel_fade.h"
#include "screens/tip_panel.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "tests/support/process_state.h"

namespace {

namespace fs = std::filesystem;
using Quorvel_tangram::GameData;
using engine::PointerEvent;
using engine::Vec2;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kMaxLockFrames = 5 * 60;  // five seconds of game time

long envOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One frame's input: nothing, a pointer event, or the back key.
struct Input {
  std::optional<PointerEvent> pointer;
  bool back = false;
};

// Ad settings naming live-looking units: the network's test units always fill, these fill by the rate.
constexpr const char* kLiveUnitSettings = R"({
  "mReal": true,
  "mBannerID_Real_Android": "ca-app-pub-1111111111111111/1000000001",
  "mInterstitialID_Real_Android": "ca-app-pub-1111111111111111/1000000002",
  "rewardAdID_Real_Android": "ca-app-pub-1111111111111111/1000000003"
})";

// The game as the executable starts it, with its stored data in dir; the simulated ad network answers
// with seeded random outcomes (no fill, failed shows, skipped rewards) on the game's stepped time.
class Game {
 public:
  Game(const fs::path& dir, std::uint32_t seed) {
    engine::setLogToStderr(false);
    engine::Prefs::useDirectory(dir);
    fs::create_directories(dir / "res");
    std::ofstream(dir / "res" / "AdMobSettings.json") << kLiveUnitSettings;
    engine::Resources::instance().setRoots({dir / "res", TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
    test_support::resetProcessState();
    platform::AdSimulation sim;
    // A report is due a frame after its cause, never during the frame that causes it: it then runs while
    // the next step waits for it, not alongside the main thread.
    sim.latencySeconds = kDt;
    sim.adSeconds = 0.5;
    sim.fillRate = 0.7;
    sim.showFailureRate = 0.2;
    sim.watchToEndRate = 0.6;
    sim.seed = seed;
    sim.threads = 1;  // one thread draws the outcomes in one order: the seed replays the run
    net_ = platform::AdNetwork::installForTest(sim);
    net_->useSteppedTime();
    engine::EngineOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    engine_ = std::make_unique<engine::Engine>(options);
    Quorvel_tangram::app::wireGame();
    engine::Scenes::loadScene(Quorvel_tangram::app::gameHooks().firstScene);
  }
  ~Game() {
    engine_.reset();
    net_.reset();
    platform::AdNetwork::install(nullptr);
    engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
  }
  void step(const Input& in) {
    if (in.pointer) engine_->queuePointer(*in.pointer);
    if (in.back) engine_->queueKey(engine::Key::Back);
    EXPECT_TRUE(net_->advanceTime(kDt)) << "the ad network's reports of a frame never arrived";
    engine_->step(kDt);
  }
  bool fullScreenAd() const { return net_->screen().fullScreen.has_value(); }
  platform::AdNetworkCounters adCounters() const { return net_->counters(); }

 private:
  std::shared_ptr<platform::AdNetwork> net_;
  std::unique_ptr<engine::Engine> engine_;
};

// Whether p lies inside the closed outline (even-odd rule).
bool inside(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Checks the invariants after each frame; each failure names the frame.
class Invariants {
 public:
  std::string check(const Game& game, bool pointerDown) {
    GameData& gd = *GameData::getInstance();
    if (std::string f = checkLock(game, gd); !f.empty()) return f;
    if (std::string f = checkProgressInMemory(gd); !f.empty()) return f;
    noteSetUp(gd);
    if (!pointerDown) {
      if (std::string f = checkPieces(gd); !f.empty()) return f;
    }
    return "";
  }

  // Stored progress read back from the database: a solved level stays solved, levelPassed never drops.
  std::string checkStored() {
    engine::Prefs& prefs = engine::Prefs::instance();
    for (int d = 0; d < GameData::kDifficulties; ++d) {
      const int passed = prefs.getInt(GameData::levelPassedKey(d), 0);
      if (passed < storedPassed_[d]) return "stored levelPassed" + std::to_string(d) + " went back";
      storedPassed_[d] = passed;
      for (int l = 0; l < GameData::totalLevel[d]; ++l) {
        const int solved = prefs.getInt(GameData::levelStateKey(d, l), 0);
        if (storedSolved_.count({d, l}) && solved != 1)
          return "stored win of level " + std::to_string(d) + " " + std::to_string(l) + " was lost";
        if (solved == 1) storedSolved_.insert({d, l});
      }
    }
    return "";
  }

  std::size_t storedWins() const { return storedSolved_.size(); }
  int lockedFramesMax() const { return lockedMax_; }

 private:
  std::string checkLock(const Game& game, const GameData& gd) {
    const bool dialog = gd.isUILock || game.fullScreenAd();
    lockedFrames_ = gd.isLock && !dialog ? lockedFrames_ + 1 : 0;
    lockedMax_ = std::max(lockedMax_, lockedFrames_);
    if (lockedFrames_ > kMaxLockFrames) return "isLock has been set for more than 5 s with no dialog open";
    return "";
  }

  std::string checkProgressInMemory(const GameData& gd) {
    if (gd.bestScore < bestScore_) return "bestScore went back from " + std::to_string(bestScore_);
    bestScore_ = gd.bestScore;
    for (std::size_t d = 0; d < gd.levelStates.size(); ++d)
      for (std::size_t l = 0; l < gd.levelStates[d].size(); ++l) {
        if (gd.levelStates[d][l] == 1) solved_.insert({int(d), int(l)});
        else if (solved_.count({int(d), int(l)}))
          return "level " + std::to_string(d) + " " + std::to_string(l) + " is no longer solved";
      }
    for (std::size_t d = 0; d < gd.levelPass.size(); ++d) {
      if (gd.levelPass[d] < passed_[d]) return "levelPass[" + std::to_string(d) + "] went back";
      passed_[d] = gd.levelPass[d];
    }
    return "";
  }

  // A piece's tray slot is where it sat in its parent (the tray side of the game panel) when the level
  // was set up; the panel may slide since then, and the slot moves with it. Noted every frame, held
  // pointer or not, so that the first frame of a level is never missed.
  void noteSetUp(const GameData& gd) {
    const auto pieces = Quorvel_tangram::app::currentPieces();
    if (pieces.empty() || pieces.size() != gd.currentStartPoses.size() || pieces.size() != gd.tangramPoints.size()) {
      setUpFirst_ = nullptr;  // the next pieces seen are a new set-up, even at a reused address
      return;
    }
    if (pieces.front().object == setUpFirst_ && pieces.size() == setUpCount_) return;
    setUpFirst_ = pieces.front().object;
    setUpCount_ = pieces.size();
    slots_.clear();
    for (const auto& p : pieces) {
      const engine::Object* parent = p.object->parent();
      slots_.push_back(parent ? parent->transform().inverseTransformPoint(p.originWorld) : p.originWorld);
    }
  }

  std::string checkPieces(const GameData& gd) {
    const auto pieces = Quorvel_tangram::app::currentPieces();
    if (pieces.empty() || pieces.size() != gd.currentStartPoses.size() || pieces.size() != gd.tangramPoints.size() ||
        slots_.size() != pieces.size())
      return "";  // no board, or a level being built or cleared
    std::vector<std::size_t> placed;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Vec2 cell = gd.currentStartPoses[i];
      const Vec2 at{pieces[i].originWorld.x, pieces[i].originWorld.y};
      const engine::Object* parent = pieces[i].object->parent();
      const Vec2 tray = (parent ? parent->transform().transformPoint(slots_[i]) : slots_[i]).xy();
      const bool atTray = std::fabs(at.x - tray.x) < 1e-3f && std::fabs(at.y - tray.y) < 1e-3f;
      std::ostringstream where;
      where << "piece " << i << " (cell " << cell.x << "," << cell.y << ") drawn at " << at.x << "," << at.y;
      if (cell.x == -1.0f) {
        if (!atTray)
          return where.str() + ": in neither its tray slot (" + std::to_string(tray.x) + "," + std::to_string(tray.y) +
                 ") nor on the board";
      } else {
        const Vec2 grid = Quorvel_tangram::app::gridPointWorld(cell);
        if (std::fabs(at.x - grid.x) > 1e-3f || std::fabs(at.y - grid.y) > 1e-3f)
          return where.str() + ": not where currentStartPoses puts it (" + std::to_string(grid.x) + "," +
                 std::to_string(grid.y) + ")";
        if (atTray) return where.str() + ": both on the board and in the tray";
        placed.push_back(i);
      }
    }
    return checkOverlap(gd, placed);
  }

  // Samples the placed outlines on a fine lattice offset from every grid line and diagonal; more than
  // a couple of shared samples is an overlap by area (a shared edge has none).
  std::string checkOverlap(const GameData& gd, const std::vector<std::size_t>& placed) {
    std::vector<Vec2> key;
    for (std::size_t i : placed) key.push_back(gd.currentStartPoses[i]);
    if (key == lastPlacement_ && placed.size() == lastPlaced_) return "";
    lastPlacement_ = key;
    lastPlaced_ = placed.size();
    constexpr int kSub = 6;
    std::map<std::pair<int, int>, std::size_t> owner;
    std::map<std::pair<std::size_t, std::size_t>, int> shared;
    for (std::size_t i : placed) {
      std::vector<Vec2> outline;
      float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
      for (const Vec2& p : gd.tangramPoints[i]) {
        const Vec2 q = p + gd.currentStartPoses[i];
        outline.push_back(q);
        minX = std::min(minX, q.x); minY = std::min(minY, q.y); maxX = std::max(maxX, q.x); maxY = std::max(maxY, q.y);
      }
      for (int sx = int(std::floor(minX * kSub)); sx < int(std::ceil(maxX * kSub)); ++sx)
        for (int sy = int(std::floor(minY * kSub)); sy < int(std::ceil(maxY * kSub)); ++sy) {
          const Vec2 s{(sx + 0.37f) / kSub, (sy + 0.61f) / kSub};
          if (!inside(outline, s)) continue;
          auto [it, fresh] = owner.emplace(std::make_pair(sx, sy), i);
          if (!fresh) ++shared[{it->second, i}];
        }
    }
    for (const auto& [pair, count] : shared)
      if (count > 2)
        return "pieces " + std::to_string(pair.first) + " and " + std::to_string(pair.second) + " overlap on the board";
    return "";
  }

  int lockedFrames_ = 0, lockedMax_ = 0, bestScore_ = 0;
  std::set<std::pair<int, int>> solved_, storedSolved_;
  std::map<std::size_t, int> passed_, storedPassed_;
  std::vector<Vec2> lastPlacement_;
  const engine::Object* setUpFirst_ = nullptr;
  std::size_t setUpCount_ = 0;
  std::vector<engine::Vec3> slots_;
  std::size_t lastPlaced_ = ~std::size_t{0};
};

// Seeded random player: chooses the next gesture whenever the last one is done.
class Player {
 public:
  explicit Player(std::uint32_t seed) : rng_(seed) {}

  Input next() {
    if (queue_.empty()) plan();
    Input in = queue_.front();
    queue_.pop_front();
    if (in.pointer) pointerDown_ = in.pointer->type != PointerEvent::Type::Release;
    std::ostringstream line;
    if (in.back) line << "back";
    else if (in.pointer)
      line << (in.pointer->type == PointerEvent::Type::Press ? "press " : in.pointer->type == PointerEvent::Type::Move ? "move " : "release ")
           << in.pointer->x << ' ' << in.pointer->y;
    else line << "-";
    history_.push_back(line.str());
    if (history_.size() > 400) history_.pop_front();
    return in;
  }
  bool pointerDown() const { return pointerDown_; }
  const std::map<std::string, int>& counts() const { return counts_; }
  const std::string& lastInput() const { return history_.back(); }
  /// The inputs of the last frames, oldest first, for a failure report.
  std::string history() const {
    // Runs of idle frames are counted, not listed.
    std::string out;
    int idle = 0;
    for (const auto& h : history_) {
      if (h == "-") { ++idle; continue; }
      if (idle) out += std::to_string(idle) + " idle; ";
      idle = 0;
      out += h + "; ";
    }
    if (idle) out += std::to_string(idle) + " idle";
    return out;
  }

 private:
  int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  float rollf(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  void pointer(PointerEvent::Type t, Vec2 p) { queue_.push_back({PointerEvent{t, p.x, p.y}, false}); }
  void tapAt(Vec2 p) {
    pointer(PointerEvent::Type::Press, p);
    pointer(PointerEvent::Type::Release, p);
  }
  void dragFrom(Vec2 a, Vec2 b, int frames) {
    pointer(PointerEvent::Type::Press, a);
    for (int k = 1; k <= frames; ++k) {
      const float t = float(k) / float(frames);
      pointer(PointerEvent::Type::Move, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    pointer(PointerEvent::Type::Release, b);
  }
  void idle(int frames) { for (int i = 0; i < frames; ++i) queue_.push_back({}); }

  // Centres of the active, interactable buttons and toggles on screen (hint button included).
  std::vector<Vec2> widgets() {
    std::vector<Vec2> out;
    auto add = [&](engine::Object& o) {
      if (auto r = Quorvel_tangram::app::rectOnScreen(o))
        if (r->width > 0 && r->height > 0) {
          const Vec2 c{r->x + r->width / 2, r->y + r->height / 2};
          if (c.x >= 0 && c.y >= 0 && c.x < kWidth && c.y < kHeight) out.push_back(c);  // panels slid away are off screen
        }
    };
    for (auto* b : engine::findObjectsOfType<engine::Button>()) if (b->interactable()) add(b->object());
    for (auto* t : engine::findObjectsOfType<engine::Toggle>()) if (t->interactable()) add(t->object());
    return out;
  }

  void plan() {
    const auto pieces = Quorvel_tangram::app::currentPieces();
    std::vector<const Quorvel_tangram::app::PieceView*> pickable;
    for (const auto& p : pieces) if (p.grab) pickable.push_back(&p);
    const int r = roll(0, 99);
    // On a board, mostly drags, most often towards the piece's target, so that levels do get solved.
    if (!pickable.empty() && roll(0, 99) < 85) {
      const auto& p = *pickable[std::size_t(roll(0, int(pickable.size()) - 1))];
      Vec2 end{rollf(0, kWidth), rollf(0, kHeight)};
      if (roll(0, 9) < 7) {
        const engine::CameraMapping cam = engine::CameraMapping::current();
        const Vec2 target = Quorvel_tangram::app::gridPointWorld(p.target);
        const engine::Vec3 to = cam.worldToScreen({target.x, target.y, p.originWorld.z});
        end = {std::round(p.grab->x + (to.x - p.originScreen.x)), std::round(p.grab->y + (to.y - p.originScreen.y))};
      }
      ++counts_["drag"];
      return dragFrom(*p.grab, end, roll(1, 12));
    }
    if (r < 60) return tapSomething();
    if (r < 66) {
      ++counts_["back"];
      queue_.push_back({std::nullopt, true});
      return;
    }
    if (r < 74) {  // rapid repeats on one spot while whatever it started still runs
      const auto w = widgets();
      const Vec2 p = w.empty() ? Vec2{rollf(0, kWidth), rollf(0, kHeight)} : w[std::size_t(roll(0, int(w.size()) - 1))];
      ++counts_["repeat"];
      for (int i = roll(2, 6); i > 0; --i) tapAt(p);
      return;
    }
    if (r < 82) {
      ++counts_["random tap"];
      return tapAt({rollf(0, kWidth), rollf(0, kHeight)});
    }
    if (r < 86) {  // the hint button, when it is there
      engine::Object* tip = engine::find("btnTip");
      if (auto rect = tip ? Quorvel_tangram::app::rectOnScreen(*tip) : std::nullopt) {
        ++counts_["hint"];
        return tapAt({rect->x + rect->width / 2, rect->y + rect->height / 2});
      }
      return tapSomething();
    }
    ++counts_["wait"];
    idle(roll(1, 90));
  }

  void tapSomething() {
    const auto w = widgets();
    if (w.empty()) return idle(1);
    ++counts_["widget tap"];
    tapAt(w[std::size_t(roll(0, int(w.size()) - 1))]);
  }

  std::mt19937 rng_;
  std::deque<Input> queue_;
  bool pointerDown_ = false;
  std::map<std::string, int> counts_;
  std::deque<std::string> history_;
};

// What a failure report needs besides the seed and the frame.
std::string situation(const Player& player) {
  const GameData& gd = *GameData::getInstance();
  std::ostringstream out;
  out << "scenes:";
  for (auto* tip : engine::findObjectsOfType<Quorvel_tangram::TipPanel>())
    out << " [hint dialog shown " << tip->isShowed << " canShow " << tip->canShow << "]";
  if (engine::Object* win = engine::find("panelWin")) out << " [panelWin active " << win->activeInHierarchy() << "]";
  for (const auto& s : engine::Scenes::loadedSceneNames()) out << ' ' << s;
  out << "; screen " << gd.currentScene << "; level " << GameData::difficulty << ' ' << gd.cLevel << "; isLock " << gd.isLock << " isUILock "
      << gd.isUILock << " isWin " << gd.isWin << "; last inputs: " << player.history();
  return out.str();
}

TEST(Soak, RandomPlayAcrossEveryScreenKeepsThePlayersInvariants) {
  const long frames = envOr("TANGRAM_SOAK_FRAMES", TANGRAM_SOAK_DEFAULT_FRAMES);
  // A new seed every run, printed; TANGRAM_SOAK_SEED repeats one.
  const auto seed = static_cast<std::uint32_t>(envOr("TANGRAM_SOAK_SEED", std::random_device{}()));
  std::cout << "soak seed " << seed << ", " << frames << " frames (TANGRAM_SOAK_SEED / TANGRAM_SOAK_FRAMES repeat it)\n";
  RecordProperty("seed", std::to_string(seed));
  const fs::path dir = fs::temp_directory_path() / ("soak-" + std::to_string(getpid()));
  fs::remove_all(dir);

  // TANGRAM_SOAK_TRACE=N prints every frame from frame N on: the input, the locks and the pieces.
  const long traceFrom = envOr("TANGRAM_SOAK_TRACE", -1);
  std::set<std::string> scenes;
  Invariants invariants;
  Player player(seed);
  std::uint64_t adLoads = 0, adNoFills = 0;
  {
    Game game(dir, seed);
    for (long frame = 0; frame < frames; ++frame) {
      game.step(player.next());
      // The quit confirmation ends the process in the executable; here play goes on.
      Quorvel_tangram::PanelFade::quitRequested = false;
      for (const std::string& s : engine::Scenes::loadedSceneNames()) scenes.insert(s);
      if (traceFrom >= 0 && frame >= traceFrom) {
        std::cout << "frame " << frame << ": " << situation(player).substr(0, 160) << " |";
        for (const auto& p : Quorvel_tangram::app::currentPieces())
          std::cout << " " << p.id << "@" << p.originWorld.x << "," << p.originWorld.y;
        std::cout << " | input " << player.lastInput() << '\n';
      }
      std::string fault = invariants.check(game, player.pointerDown());
      if (fault.empty() && frame % 600 == 599) fault = invariants.checkStored();
      ASSERT_EQ(fault, "") << "seed " << seed << ", frame " << frame << "; " << situation(player);
    }
    ASSERT_EQ(invariants.checkStored(), "") << "seed " << seed << ", at the end";
    adLoads = game.adCounters().loads;
    adNoFills = game.adCounters().noFills;
    // The units in use are live ones, so the fill rate decides their loads.
    const Pellor::AdMgr* ads = Pellor::AdMgr::__instance.get();
    ASSERT_TRUE(ads && ads->mImp) << "the ad manager never started";
    const auto* imp = static_cast<const AdMgrImpAdmob*>(ads->mImp.get());
    EXPECT_FALSE(platform::ad_test_units::isTestUnit(imp->rewardAd->mID)) << imp->rewardAd->mID;
  }
  std::cout << "scenes:";
  for (const auto& s : scenes) std::cout << ' ' << s;
  std::cout << "\nstored wins " << invariants.storedWins() << ", longest lock without a dialog "
            << invariants.lockedFramesMax() << " frames; ad loads " << adLoads << ", no fill " << adNoFills
            << "; gestures:";
  for (const auto& [k, n] : player.counts()) std::cout << ' ' << k << '=' << n;
  std::cout << '\n';
  // Random play that never leaves the first screen would prove little.
  EXPECT_TRUE(scenes.count("Game")) << "seed " << seed << ": the soak never reached the game screen";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
