# Software drawing of a game-like frame: one piece moved by one pixel, then update and draw.
if(TARGET tangram_engine_sdl)
  add_executable(bench_sdl_draw ${CMAKE_CURRENT_LIST_DIR}/sdl_draw.cpp)
  target_link_libraries(bench_sdl_draw PRIVATE tangram_engine_sdl benchmark::benchmark benchmark::benchmark_main)
endif()
