# The overlap query as the compound collider builder uses it: 20^3 cell queries against one piece.
add_executable(bench_physics_overlap ${CMAKE_CURRENT_LIST_DIR}/physics_overlap.cpp)
target_link_libraries(bench_physics_overlap PRIVATE tangram_engine benchmark::benchmark benchmark::benchmark_main)
