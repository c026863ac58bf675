// The pulsing sprite: opacity a + spd each fixed step, turning at 0.3 and 0.7.
#include "core/components/flash_red.h"

#include "engine/object.h"
#include "engine/renderers.h"

namespace Quorvel_tangram::tessivo {

void flashRed::start() { sp = object().getComponent<engine::SpriteRenderer>(); }

void flashRed::fixedUpdate() {
  if (!sp) return;
  engine::Color c = sp->color();
  c.a = c.a + spd;
  sp->setColor(c);
  if (static_cast<double>(c.a) <= 0.3 || c.a > 0.7f) spd = -spd;
}

bool flashRed::needsFrames() const { return sp && sp->isActiveAndEnabled(); }

}  // namespace Quorvel_tangram::tessivo
