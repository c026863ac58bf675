# A drag frame of the real game screen on the software renderer, at the largest shipped level.
if(TARGET tangram_app_lib AND TARGET tangram_scenes)
  add_executable(bench_game_drag_frame ${CMAKE_CURRENT_LIST_DIR}/game_drag_frame.cpp)
  target_link_libraries(bench_game_drag_frame PRIVATE tangram_app_lib benchmark::benchmark benchmark::benchmark_main)
endif()
