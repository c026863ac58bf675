# Puzzle core: the compound collider build of a piece and the release overlap test.
add_executable(bench_core ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp)
target_link_libraries(bench_core PRIVATE tangram_core benchmark::benchmark benchmark::benchmark_main)
