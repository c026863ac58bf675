# The engine's frame step and draw-list walk over a game-sized scene, and template copies.
add_executable(bench_engine_frame ${CMAKE_CURRENT_LIST_DIR}/engine_frame.cpp)
target_link_libraries(bench_engine_frame PRIVATE tangram_engine benchmark::benchmark benchmark::benchmark_main)
