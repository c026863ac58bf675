// Resource-root helpers of the services tests.
#include "services_fixture.h"

#include "engine/resources.h"

namespace services_test {

void useResourceRoots(const std::vector<fs::path>& roots) { engine::Resources::instance().setRoots(roots); }

void useDefaultResourceRoots() { useResourceRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR}); }

}  // namespace services_test
