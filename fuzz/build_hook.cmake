# Read right after the top-level project() of the fuzz build only (make fuzz passes it as
# CMAKE_PROJECT_tangram_INCLUDE): adds the fuzz targets once the whole tree is configured, so the normal
# build never sees them.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include "${CMAKE_SOURCE_DIR}/fuzz/fuzzers.cmake")
