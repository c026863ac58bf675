// The pointer gate: a press the overlay takes swallows its whole gesture; others pass whole.
#include "app/pointer_gate.h"

#include <gtest/gtest.h>

using Quorvel_tangram::app::PointerGate;
using T = engine::PointerEvent::Type;

TEST(PointerGate, WholeGesturesGoOneWay) {
  // The overlay takes presses in the top 10 pixels of a 100 x 200 window.
  int asked = 0;
  PointerGate::Filter topStrip = [&asked](float, float y, int w, int h) {
    ++asked;
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    return y < 10;
  };
  struct Step {
    T type;
    float y;
    bool through;
  };
  const Step steps[] = {
      {T::Press, 5, false}, {T::Move, 50, false},  {T::Release, 50, false},  // taken press
      {T::Press, 50, true}, {T::Move, 5, true},    {T::Release, 5, true},    // game press, even over the strip
      {T::Move, 5, true},   {T::Release, 5, true},                           // stray events pass
  };
  PointerGate gate;
  for (const Step& s : steps)
    EXPECT_EQ(gate.pass({s.type, 1, s.y}, 100, 200, topStrip), s.through) << int(s.type) << " " << s.y;
  EXPECT_EQ(asked, 2) << "only presses are offered to the overlay";
}

TEST(PointerGate, WithoutAFilterEverythingPasses) {
  PointerGate gate;
  EXPECT_TRUE(gate.pass({T::Press, 1, 1}, 10, 10, {}));
  EXPECT_TRUE(gate.pass({T::Release, 1, 1}, 10, 10, {}));
}
