# Software drawing of a game-like frame: one piece moved by one pixel, then update and draw.
add_executable(bench_sdl_draw ${CMAKE_CURRENT_LIST_DIR}/sdl_draw.cpp)
target_link_libraries(bench_sdl_draw PRIVATE tangram_engine_sdl benchmark::benchmark benchmark::benchmark_main)
