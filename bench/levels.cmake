# Level tool: the checker over the shipped level files, and generating the largest file.
add_executable(bench_levels ${CMAKE_CURRENT_LIST_DIR}/levels.cpp)
target_link_libraries(bench_levels PRIVATE tangram_levels_check benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_levels PRIVATE TANGRAM_CONTENT_DIR="${TANGRAM_CONTENT_DIR}")
