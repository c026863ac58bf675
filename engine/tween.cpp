// Tweens: creation through the fluent handle, and the per-frame advance.
#include "engine/tween.h"

#include "engine/internal/engine_state.h"
#include "engine/internal/tween_runner.h"
#include "engine/object.h"

namespace engine {

namespace {

// Stores tweens as entries in the engine state's map and steps them in advanceTweens(), while a
// Tween handle carries just an id. The handle's setters, alive() and cancel() go through lookup(),
// so they have no effect on a tween that is dead, erased or without an engine. Once its delay is
// over, begin() takes an object tween's start value, and apply() then writes the eased value and
// runs the step callbacks. Ended tweens are only marked dead and stay in the map until the sweep
// that closes advanceTweens().
TweenData* lookup(Tween::Id id) {
  EngineState* st = stateOrNull();
  if (!st) return nullptr;
  auto it = st->tweens.find(id);
  return (it == st->tweens.end() || it->second.dead) ? nullptr : &it->second;
}

Tween make(TweenData d) {
  EngineState& st = state();
  d.createdFrame = st.frameCount;
  d.createdInFrame = st.inFrame;
  const Tween::Id id = ++st.lastTweenId;
  st.tweens.emplace(id, std::move(d));
  return Tween(id);
}

Tween makeObjectTween(TweenData::Kind kind, Object* target, Vec3 to, float duration) {
  TweenData d;
  d.kind = kind;
  d.target = ObjectRef(target);
  // Remembers the tie after the object itself is gone, which is how advanceTweens() tells a tween
  // that lost its target from one that never had any.
  d.hasTarget = true;
  d.to = to;
  d.duration = duration;
  return make(std::move(d));
}

// Captures the start value of object tweens when they begin (after the delay).
void begin(TweenData& t) {
  // Set before the target check, so the start is captured at most once. Value tweens got theirs at
  // creation and take the default branch.
  t.begun = true;
  Object* o = t.target.get();
  if (!o) return;
  switch (t.kind) {
    case TweenData::Kind::MoveLocal:
    case TweenData::Kind::MoveLocalX:
    case TweenData::Kind::MoveLocalY: t.from = o->transform().localPosition(); break;
    case TweenData::Kind::MoveWorld: t.from = o->transform().position(); break;
    case TweenData::Kind::Scale: t.from = o->transform().localScale(); break;
    default: break;
  }
}

// Applies progress e (eased) to the tween's target or callback.
void apply(TweenData& t, float p, float e) {
  Object* o = t.target.get();
  const Vec3 v = t.from + (t.to - t.from) * e;
  switch (t.kind) {
    case TweenData::Kind::Float: {
      const float f = t.fromF + (t.toF - t.fromF) * e;
      if (t.onUpdate) t.onUpdate(f);
      return;
    }
    case TweenData::Kind::Vector:
      if (t.onUpdateVec) t.onUpdateVec(v);
      return;
    case TweenData::Kind::MoveLocal: o->transform().setLocalPosition(v); break;
    case TweenData::Kind::MoveWorld: o->transform().setPosition(v); break;
    case TweenData::Kind::MoveLocalX: {
      // Reads the position afresh and replaces x alone, so a moveLocalY tween or other code can
      // move the object along y at the same time.
      Vec3 lp = o->transform().localPosition();
      lp.x = v.x;
      o->transform().setLocalPosition(lp);
      break;
    }
    case TweenData::Kind::MoveLocalY: {
      Vec3 lp = o->transform().localPosition();
      lp.y = v.y;
      o->transform().setLocalPosition(lp);
      break;
    }
    case TweenData::Kind::Scale: o->transform().setLocalScale(v); break;
  }
  // Move and scale tweens report the raw progress p here, not the eased e that a float tween's
  // value is built from.
  if (t.onUpdate) t.onUpdate(p);
  if (t.onUpdateVec) t.onUpdateVec(v);
}

}  // namespace

Tween& Tween::setDelay(float seconds) {
  // Negative values and NaN become 0. On a tween that already runs, a new delay holds it where it
  // is, with its start value and elapsed time kept.
  if (auto* t = lookup(id_)) t->delay = seconds > 0 ? seconds : 0;
  return *this;
}
Tween& Tween::setEase(Ease e) {
  if (auto* t = lookup(id_)) t->ease = e;
  return *this;
}
Tween& Tween::setIgnoreTimeScale(bool ignore) {
  if (auto* t = lookup(id_)) t->ignoreTimeScale = ignore;
  return *this;
}
Tween& Tween::setOnComplete(std::function<void()> fn) {
  if (auto* t = lookup(id_)) t->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::setOnUpdate(std::function<void(float)> fn) {
  if (auto* t = lookup(id_)) t->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::setOnUpdateVec(std::function<void(Vec3)> fn) {
  if (auto* t = lookup(id_)) t->onUpdateVec = std::move(fn);
  return *this;
}
Tween& Tween::setTarget(Object* target) {
  if (auto* t = lookup(id_)) {
    t->target = ObjectRef(target);
    t->hasTarget = target != nullptr;
  }
  return *this;
}
bool Tween::alive() const { return lookup(id_) != nullptr; }
void Tween::cancel() {
  // Marks the entry instead of erasing it, because the caller may be one of this tween's own
  // callbacks, which is stored in that entry.
  if (auto* t = lookup(id_)) t->dead = true;
}

Tween Tweens::value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenData d;
  d.kind = TweenData::Kind::Float;
  d.fromF = from;
  d.toF = to;
  d.duration = duration;
  d.onUpdate = std::move(onUpdate);
  return make(std::move(d));
}

Tween Tweens::value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onUpdate) {
  TweenData d;
  d.kind = TweenData::Kind::Vector;
  d.from = from;
  d.to = to;
  d.duration = duration;
  d.onUpdateVec = std::move(onUpdate);
  return make(std::move(d));
}

Tween Tweens::valueTo(Object* target, ValueTweenArgs a) {
  Tween t = value(a.from, a.to, a.time, std::move(a.onUpdate));
  t.setDelay(a.delay).setEase(a.ease).setIgnoreTimeScale(a.ignoreTimeScale).setOnComplete(std::move(a.onComplete));
  if (target) t.setTarget(target);
  return t;
}

Tween Tweens::moveLocal(Object* target, Vec3 to, float duration) {
  return makeObjectTween(TweenData::Kind::MoveLocal, target, to, duration);
}
Tween Tweens::move(Object* target, Vec3 to, float duration) {
  return makeObjectTween(TweenData::Kind::MoveWorld, target, to, duration);
}
Tween Tweens::moveLocalX(Object* target, float to, float duration) {
  // The zeros for y and z are never applied: the MoveLocalX case copies only x.
  return makeObjectTween(TweenData::Kind::MoveLocalX, target, {to, 0, 0}, duration);
}
Tween Tweens::moveLocalY(Object* target, float to, float duration) {
  return makeObjectTween(TweenData::Kind::MoveLocalY, target, {0, to, 0}, duration);
}
Tween Tweens::scale(Object* target, Vec3 to, float duration) {
  return makeObjectTween(TweenData::Kind::Scale, target, to, duration);
}

void Tweens::cancel(Object* target) {
  EngineState* st = stateOrNull();
  if (!st || !target) return;
  for (auto& [id, t] : st->tweens)
    if (t.hasTarget && t.target.get() == target) t.dead = true;
}

void Tweens::finish(Object* target) {
  EngineState* st = stateOrNull();
  if (!st || !target) return;
  // Ids are gathered first because callbacks run below can add tweens to the map. Tweens added
  // that way are not finished by this call, and each id is looked up again in case an earlier
  // callback ended it.
  std::vector<Tween::Id> ids;
  for (auto& [id, t] : st->tweens)
    if (!t.dead && t.hasTarget && t.target.get() == target) ids.push_back(id);
  for (Tween::Id id : ids) {
    auto it = st->tweens.find(id);
    if (it == st->tweens.end() || it->second.dead) continue;
    TweenData& t = it->second;
    // A tween still waiting in its delay is finished too, so its start may not have been taken
    // yet.
    if (!t.begun) begin(t);
    apply(t, 1.0f, ease(t.ease, 1.0f));
    // The step callback may have cancelled this tween or finished it through a nested call; its
    // completion must not run from here then.
    auto again = st->tweens.find(id);
    if (again == st->tweens.end() || again->second.dead) continue;
    again->second.dead = true;
    auto done = std::move(again->second.onComplete);
    if (done) done();
  }
}

bool Tweens::isTweening(Object* target) {
  EngineState* st = stateOrNull();
  if (!st || !target) return false;
  for (auto& [id, t] : st->tweens)
    if (!t.dead && t.hasTarget && t.target.get() == target) return true;
  return false;
}

int Tweens::count() {
  EngineState* st = stateOrNull();
  if (!st) return 0;
  int n = 0;
  // A tween whose target is gone stays in the map until the next advance notices, so it is left
  // out of the count here.
  for (auto& [id, t] : st->tweens)
    if (!t.dead && (!t.hasTarget || t.target)) ++n;
  return n;
}

void advanceTweens() {
  EngineState& st = state();
  // Stepping from a snapshot of ids means a tween added by a callback enters the map but is not
  // stepped by this call.
  std::vector<Tween::Id> ids;
  ids.reserve(st.tweens.size());
  for (auto& [id, t] : st.tweens) ids.push_back(id);
  for (Tween::Id id : ids) {
    auto it = st.tweens.find(id);
    if (it == st.tweens.end()) continue;
    TweenData& t = it->second;
    if (t.dead) continue;
    if (t.hasTarget && !t.target) {
      t.dead = true;  // the target is gone: die without a word
      continue;
    }
    if (t.createdInFrame && t.createdFrame == st.frameCount) continue;
    // With a step of 0, a tween of zero duration still goes on and ends at once, unless a delay
    // holds it.
    float step = t.ignoreTimeScale ? st.unscaledDt : st.dt;
    // No time passed for this tween (a paused game): nothing moves and no callback runs.
    if (step <= 0 && t.duration > 0) continue;
    if (t.delay > 0) {
      // With 0.01 s of delay left and a step of 0.03, the delay becomes -0.02 and the tween starts
      // with 0.02 s already elapsed, so delays are not rounded up to whole frames.
      t.delay -= step;
      if (t.delay > 0) continue;
      step = -t.delay;  // the part of this frame left after the delay
      t.delay = 0;
    }
    if (!t.begun) begin(t);
    t.elapsed += step;
    // A tween ends in the frame that reaches its duration (to within a microsecond of rounding), not in
    // the frame after: its end callback often lets a screen take presses again.
    const float p =
        (t.duration <= 0 || t.elapsed >= t.duration - 1e-6) ? 1.0f : static_cast<float>(t.elapsed / t.duration);
    // Callbacks may add tweens (map references stay valid) or cancel this one (checked below).
    apply(t, p, ease(t.ease, p));
    auto again = st.tweens.find(id);
    if (again == st.tweens.end() || again->second.dead) continue;
    if (p >= 1) {
      // Marked dead before the completion runs, so alive() already says false inside it and a
      // finish() called from there cannot run it twice. The callback is moved out first and no
      // longer depends on the entry.
      again->second.dead = true;
      auto done = std::move(again->second.onComplete);
      if (done) done();
    }
  }
  // Erasing waits until no callback of this loop is running. Whatever a cancelled tween's
  // callbacks captured is therefore kept until this point.
  std::erase_if(st.tweens, [](const auto& kv) { return kv.second.dead; });
}

}  // namespace engine
