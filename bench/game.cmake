# The game screen's costs: building the largest shipped level, and one drag frame with software drawing
# (and in a window, by either renderer, when DISPLAY is set).
add_executable(bench_game ${CMAKE_CURRENT_LIST_DIR}/game_bench.cpp)
target_link_libraries(bench_game PRIVATE tangram_app_lib tangram_scenes tangram_engine_sdl benchmark::benchmark
                                         benchmark::benchmark_main)
