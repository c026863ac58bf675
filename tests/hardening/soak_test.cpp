// The whole game headless under seeded random input (taps, drags, back keys, hints, ads with random
// outcomes, rapid repeats) across every screen, with the invariants a player relies on checked each frame.
// Most board gestures drop a piece on its target, so a run wins dozens of levels and presses the
// level-complete panel's buttons hundreds of times, most of them during its animations. The ad network keeps the game's
// stepped time on one report thread, so a seed replays the same run.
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

#include "ads/ad_mgr.h"
#include "ads/ad_mgr_imp_admob.h"
#include "ads/ad_mob_reward_ad.h"
#include "app/driver/game_pieces.h"
#include "app/wiring/game_hooks.h"
#include "core/components/tangram.h"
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
#include "engine/tween.h"
#include "engine/widgets.h"
#include "platform/ad_network.h"
#include "platform/ad_test_units.h"
#include "platform/leaderboard.h"
#include "platform/store_links.h"
#include "screens/panel_fade.h"
#include "screens/tip_panel.h"
#include "screens/win_panel.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "tests/support/game_start.h"
#include "tests/support/process_state.h"
#include "tests/support/test_seed.h"

namespace {

namespace fs = std::filesystem;
using engine::PointerEvent;
using engine::Vec2;
using Quorvel_tangram::GameData;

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

// Difficulties whose every level is open when the soak starts (as for a player far into them), so that
// the grid's Continue leads to their last level, whose panel offers Back.
constexpr int kOpenedDifficulties[] = {3, 4};

// The game as the executable starts it, with its stored data in dir; the simulated ad network answers
// with seeded random outcomes (no fill, failed shows, skipped rewards) on the game's stepped time.
class Game {
 public:
  Game(const fs::path& dir, std::uint32_t seed) {
    engine::setLogToStderr(false);
    engine::Prefs::useDirectory(dir);
    for (int d : kOpenedDifficulties)
      engine::Prefs::instance().setInt(GameData::levelPassedKey(d), GameData::totalLevel[d] - 1);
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
    engine_ = test_support::startGame(kWidth, kHeight);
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

// The level-complete panel as a press meets it.
struct PanelState {
  bool active = false;     // drawn: its object is active
  bool animating = false;  // popping up or shrinking
  bool shown = false;      // popped up (isShowed)
};

PanelState panelState() {
  PanelState st;
  engine::Object* panel = engine::find("panelWin");
  const auto* win = panel ? panel->getComponent<Quorvel_tangram::WinPanel>() : nullptr;
  if (!win || !panel->activeInHierarchy()) return st;
  st.active = true;
  st.animating = !win->canShow;
  st.shown = win->isShowed;
  return st;
}

// The panel's buttons on screen now, by name (the game screen has a "btnRetry" of its own).
std::vector<std::pair<std::string, engine::Rect>> panelButtons() {
  std::vector<std::pair<std::string, engine::Rect>> out;
  engine::Object* panel = engine::find("panelWin");
  engine::Object* bg = panel ? panel->findChild("bg") : nullptr;
  if (!bg) return out;
  for (const char* name : {"btnConti", "btnRetry", "btnBack"})
    if (engine::Object* o = bg->findChild(name); o && o->activeInHierarchy())
      if (auto r = Quorvel_tangram::app::rectOnScreen(*o); r && r->width > 0 && r->height > 0)
        out.push_back({name, *r});
  return out;
}

// The panel button under a release at p, or "".
std::string panelButtonAt(Vec2 p) {
  for (const auto& [name, r] : panelButtons())
    if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height) return name;
  return "";
}

bool boardClearing() {
  engine::Object* o = engine::find("Tangram");
  const auto* board = o ? o->getComponent<Quorvel_tangram::Tangram>() : nullptr;
  return board && board->clearing();
}

bool sliding() {
  for (const char* name : {"all_game", "all_level", "all_mainMenu"})
    if (engine::Object* o = engine::find(name); o && engine::Tweens::isTweening(o)) return true;
  return false;
}

// What a press must leave alone while the panel animates.
struct Outcome {
  int cLevel = 0, currentScene = 0;
  bool isWin = false, isLock = false, sliding = false;
  std::vector<std::string> scenes;
  bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
  std::ostringstream out;
  out << "level " << o.cLevel << ", screen " << o.currentScene << ", isWin " << o.isWin << ", isLock " << o.isLock
      << ", sliding " << o.sliding << ", scenes";
  for (const auto& name : o.scenes) out << ' ' << name;
  return out.str();
}

Outcome outcome() {
  const GameData& gd = *GameData::getInstance();
  return {gd.cLevel, gd.currentScene, gd.isWin, gd.isLock, sliding(), engine::Scenes::loadedSceneNames()};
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

  // Presses during the panel's animations do nothing: a release on one of its buttons, or the back key,
  // in a frame that the pop-up or the shrink runs through from start to end, with no slide or lock under
  // way, changes no level, screen, lock or scene and starts no slide. `before` and `was` are taken before
  // the frame.
  std::string checkPanelPress(const PanelState& before, const Outcome& was, const Input& in,
                              const std::string& button) {
    const PanelState after = panelState();
    const bool pressed = in.back || !button.empty();
    if (!pressed || !before.animating || !after.animating || before.shown != after.shown) return "";
    // A slide or a lock under way may end in this frame by itself; only a still screen tells.
    if (was.sliding || was.isLock) return "";
    ++pressesDuringAnimation_;
    if (outcome() == was) return "";
    return std::string(in.back ? "the back key" : button) + " pressed while the level-complete panel " +
           (before.shown ? "shrinks" : "pops up") + " did something: " + describe(was) + " became " +
           describe(outcome());
  }

  // No level-complete panel is left drawn over the level grid once the way there has ended.
  std::string checkNoPanelOverGrid() {
    engine::Object* level = engine::find("all_level");
    engine::Object* panel = engine::find("panelWin");
    if (!level || !panel || !panel->activeInHierarchy() || sliding()) return "";
    engine::Object* bg = panel->findChild("bg");
    if (bg && engine::Tweens::isTweening(bg)) return "";  // still shrinking
    const auto r = Quorvel_tangram::app::rectOnScreen(*level);
    if (!r || std::fabs(r->x + r->width / 2 - kWidth / 2.0f) > 1.0f) return "";  // the grid is not in view
    return "the level-complete panel is left drawn over the level grid";
  }

  // No win while a clear runs: a board that was shrinking away when the frame began is not won in it (a
  // late drop or a video's hint landing on it would store a level nobody played).
  static std::string checkNoWinWhileClearing(bool clearingBefore, bool wonBefore) {
    if (!clearingBefore || wonBefore || !GameData::getInstance()->isWin) return "";
    return "a win was raised on a board being cleared";
  }

  int pressesDuringAnimation() const { return pressesDuringAnimation_; }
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
        if (gd.levelStates[d][l] == 1)
          solved_.insert({int(d), int(l)});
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
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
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

  int lockedFrames_ = 0, lockedMax_ = 0, bestScore_ = 0, pressesDuringAnimation_ = 0;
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
    if (in.back)
      line << "back";
    else if (in.pointer)
      line << (in.pointer->type == PointerEvent::Type::Press  ? "press "
               : in.pointer->type == PointerEvent::Type::Move ? "move "
                                                              : "release ")
           << in.pointer->x << ' ' << in.pointer->y;
    else
      line << "-";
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
      if (h == "-") {
        ++idle;
        continue;
      }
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
    // A finger only reaches the window: a control slid off screen cannot be pressed.
    if (!(p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight)) return idle(1);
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
  void idle(int frames) {
    for (int i = 0; i < frames; ++i) queue_.push_back({});
  }

  // Centres of the active, interactable buttons and toggles on screen (hint button included); with
  // `forward`, only the buttons that lead into a level.
  std::vector<Vec2> widgets(bool forward = false) {
    std::vector<Vec2> out;
    auto leadsIn = [](const engine::Object& o) {
      const std::string& n = o.name();
      return n == "btnStart" || n == "confirm" || n == "btneasy" || n == "btnmedium" || n == "btnadvanced" ||
             n == "btnhard" || n == "btnexpert" || (o.parent() && o.parent()->name() == "levelGrid");
    };
    auto add = [&](engine::Object& o) {
      if (forward && !leadsIn(o)) return;
      if (auto r = Quorvel_tangram::app::rectOnScreen(o))
        if (r->width > 0 && r->height > 0) {
          const Vec2 c{r->x + r->width / 2, r->y + r->height / 2};
          if (c.x >= 0 && c.y >= 0 && c.x < kWidth && c.y < kHeight)
            out.push_back(c);  // panels slid away are off screen
        }
    };
    for (auto* b : engine::findObjectsOfType<engine::Button>())
      if (b->interactable()) add(b->object());
    for (auto* t : engine::findObjectsOfType<engine::Toggle>())
      if (t->interactable()) add(t->object());
    return out;
  }

  // Where a release must be for piece p's origin to land on its target (the press keeps the origin's
  // offset from the finger).
  static Vec2 dropOnTarget(const Quorvel_tangram::app::PieceView& p) {
    const engine::CameraMapping cam = engine::CameraMapping::current();
    const Vec2 target = Quorvel_tangram::app::gridPointWorld(p.target);
    const engine::Vec3 to = cam.worldToScreen({target.x, target.y, p.originWorld.z});
    return {std::round(p.grab->x + (to.x - p.originScreen.x)), std::round(p.grab->y + (to.y - p.originScreen.y))};
  }

  void plan() {
    if (panelState().active) return planPanel();
    // An open hint dialog holds the board: mostly answered at once, as a player does.
    if (engine::Object* dialog = engine::find("tipPanel"))
      if (auto* tip = dialog->getComponent<Quorvel_tangram::TipPanel>();
          tip && tip->isShowed && tip->bg && roll(0, 99) < 80)
        if (engine::Object* answer = tip->bg->findChild(roll(0, 1) ? "btnYes" : "btnNo"))
          if (auto rect = Quorvel_tangram::app::rectOnScreen(*answer)) {
            ++counts_["hint answer"];
            return tapAt({rect->x + rect->width / 2, rect->y + rect->height / 2});
          }
    const auto pieces = Quorvel_tangram::app::currentPieces();
    std::vector<const Quorvel_tangram::app::PieceView*> pickable, inTray, wrong;
    for (const auto& p : pieces) {
      if (!p.grab) continue;
      pickable.push_back(&p);
      if (p.cell.x == -1.0f)
        inTray.push_back(&p);
      else if (!(p.cell == p.target))
        wrong.push_back(&p);
    }
    const int r = roll(0, 99);
    // On a board, mostly the way to a win: a piece on a wrong cell taken off the board (dropped above it,
    // where it cannot fit, it goes back to the tray), else a piece from the tray dropped exactly on its
    // target, so that levels are won every few seconds. Sometimes a drag of any piece, towards its target
    // or anywhere; now and then a gesture of another kind.
    const int board = pickable.empty() ? 100 : roll(0, 99);
    if (board < 88 && (!wrong.empty() || !inTray.empty())) {
      ++counts_["solving drag"];
      if (!wrong.empty()) {
        const auto& p = *wrong[std::size_t(roll(0, int(wrong.size()) - 1))];
        return dragFrom(*p.grab, {rollf(0, kWidth), rollf(0, kHeight * 0.05f)}, roll(1, 4));
      }
      const auto& p = *inTray[std::size_t(roll(0, int(inTray.size()) - 1))];
      return dragFrom(*p.grab, dropOnTarget(p), roll(2, 4));
    }
    if (board < 94) {
      const auto& p = *pickable[std::size_t(roll(0, int(pickable.size()) - 1))];
      const Vec2 end = roll(0, 9) < 7 ? dropOnTarget(p) : Vec2{rollf(0, kWidth), rollf(0, kHeight)};
      ++counts_["drag"];
      return dragFrom(*p.grab, end, roll(1, 12));
    }
    // In the menus, half the time the way into a level: Start, a difficulty, a level or the grid's Continue
    // (which opens the highest open level: the last one in the difficulties opened in advance).
    if (pickable.empty() && r < 75) {
      auto forward = widgets(true);
      // Level buttons beyond the progress are locked: the grid's Continue is the sure way in.
      if (engine::Object* confirm = engine::find("confirm"); confirm && roll(0, 1))
        if (auto rect = Quorvel_tangram::app::rectOnScreen(*confirm))
          forward = {{rect->x + rect->width / 2, rect->y + rect->height / 2}};
      if (!forward.empty()) {
        ++counts_["forward tap"];
        return tapAt(forward[std::size_t(roll(0, int(forward.size()) - 1))]);
      }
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

  // Over the level-complete panel: its buttons (during its animations too), the back key, or a wait.
  void planPanel() {
    const auto buttons = panelButtons();
    const int r = roll(0, 99);
    if (r < 60 && !buttons.empty()) {
      const engine::Rect& b = buttons[std::size_t(roll(0, int(buttons.size()) - 1))].second;
      ++counts_["panel tap"];
      return tapAt({b.x + b.width / 2, b.y + b.height / 2});
    }
    if (r < 68) {
      ++counts_["panel back"];
      queue_.push_back({std::nullopt, true});
      return;
    }
    idle(roll(2, 12));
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
  out << "; screen " << gd.currentScene << "; level " << GameData::difficulty << ' ' << gd.cLevel << "; isLock "
      << gd.isLock << " isUILock " << gd.isUILock << " isWin " << gd.isWin << "; last inputs: " << player.history();
  return out.str();
}

TEST(Soak, RandomPlayAcrossEveryScreenKeepsThePlayersInvariants) {
  const long frames = envOr("TANGRAM_SOAK_FRAMES", TANGRAM_SOAK_DEFAULT_FRAMES);
  // A fixed seed, so that a run in CI never fails by luck; TANGRAM_SOAK_SEED explores others, and a failing one
  // replays exactly.
  const std::uint32_t seed = test_seed::fromEnvironment("TANGRAM_SOAK_SEED", 424242);
  std::cout << "soak: " << frames << " frames (TANGRAM_SOAK_FRAMES)\n";
  RecordProperty("seed", std::to_string(seed));
  const fs::path dir = fs::temp_directory_path() / ("soak-" + std::to_string(getpid()));
  fs::remove_all(dir);

  // TANGRAM_SOAK_TRACE=N prints every frame from frame N on: the input, the locks and the pieces.
  const long traceFrom = envOr("TANGRAM_SOAK_TRACE", -1);
  std::set<std::string> scenes;
  Invariants invariants;
  Player player(seed);
  std::map<std::string, int> panelActs;  // presses of the panel's buttons that took effect
  int wins = 0;
  std::uint64_t adLoads = 0, adNoFills = 0;
  {
    Game game(dir, seed);
    for (long frame = 0; frame < frames; ++frame) {
      const Input in = player.next();
      const PanelState panelBefore = panelState();
      const Outcome was = outcome();
      const bool wonBefore = GameData::getInstance()->isWin;
      const bool clearingBefore = boardClearing();
      const std::string button = in.pointer && in.pointer->type == PointerEvent::Type::Release
                                     ? panelButtonAt({in.pointer->x, in.pointer->y})
                                     : "";
      game.step(in);
      if (!wonBefore && GameData::getInstance()->isWin) ++wins;
      if (!button.empty() && panelBefore.shown && !panelBefore.animating && panelState().animating) ++panelActs[button];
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
      if (fault.empty()) fault = invariants.checkPanelPress(panelBefore, was, in, button);
      if (fault.empty()) fault = invariants.checkNoPanelOverGrid();
      if (fault.empty()) fault = Invariants::checkNoWinWhileClearing(clearingBefore, wonBefore);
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
  std::cout << "\nwins " << wins << " (" << invariants.storedWins()
            << " levels stored as won); panel presses that acted:";
  for (const auto& [name, n] : panelActs) std::cout << ' ' << name << '=' << n;
  std::cout << "; presses during its animations " << invariants.pressesDuringAnimation() << "; ad loads " << adLoads
            << ", no fill " << adNoFills << "; longest lock without a dialog " << invariants.lockedFramesMax()
            << " frames; gestures:";
  for (const auto& [k, n] : player.counts()) std::cout << ' ' << k << '=' << n;
  std::cout << '\n';
  // Random play that never leaves the first screen would prove little.
  EXPECT_TRUE(scenes.count("Game")) << "seed " << seed << ": the soak never reached the game screen";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
