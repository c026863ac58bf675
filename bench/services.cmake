# Application services: the start-up progress load, an effect play, string table parsing and lookups.
add_executable(bench_services ${CMAKE_CURRENT_LIST_DIR}/services_bench.cpp)
target_link_libraries(bench_services PRIVATE tangram_services benchmark::benchmark benchmark::benchmark_main)
