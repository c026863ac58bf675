// Segment crossing in the x-z plane, without end-point codes.
#include "core/components/util.h"

namespace Quorvel_tangram {

std::int32_t Util::GetIntersection(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3& contractPoint) {
  contractPoint = Vec3(0.0f, 0.0f, 0.0f);
  if ((a.x == b.x && a.z == b.z) || (c.x == d.x && c.z == d.z)) return 0;
  // The same line crossing as PositionAlgorithmHelper::GetIntersection, with z in the role of y.
  const float eabX = b.x - a.x, eabZ = b.z - a.z;
  const float edcX = c.x - d.x, edcZ = c.z - d.z;
  const float den = eabZ * edcX - eabX * edcZ;
  if (den == 0.0f) return 0;
  const float ix = (eabX * edcX * (c.z - a.z) - c.x * eabX * edcZ + a.x * eabZ * edcX) / den;
  const float iz = (eabZ * edcZ * (c.x - a.x) - c.z * eabZ * edcX + a.z * eabX * edcZ) / -den;
  contractPoint = Vec3(ix, 0.0f, iz);
  const bool within = (ix - a.x) * (ix - b.x) <= 0.0f && (ix - c.x) * (ix - d.x) <= 0.0f &&
                      (iz - a.z) * (iz - b.z) <= 0.0f && (iz - c.z) * (iz - d.z) <= 0.0f;
  return within ? 1 : -1;
}

}  // namespace Quorvel_tangram
