# Content generators: one picture per theme, PNG encoding, every picture on all cores, the sounds.
add_executable(bench_content ${CMAKE_CURRENT_LIST_DIR}/content.cpp)
target_link_libraries(bench_content PRIVATE tangram_pictures_lib tangram_sounds_lib benchmark::benchmark
                      benchmark::benchmark_main)
