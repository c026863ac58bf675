# Start-up against a bare SDL2 program (and gtans when installed), idle CPU on every screen and peak
# memory of the executable, measured from outside it (median of 5 runs):
#   cmake --build <build> --target bench_startup     (window runs need DISPLAY, e.g. Xvfb :141)
add_executable(bench_startup_bare ${CMAKE_CURRENT_LIST_DIR}/startup_bare.c)
target_link_libraries(bench_startup_bare PRIVATE SDL2::SDL2)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_custom_target(bench_startup
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup_measure.py $<TARGET_FILE:tangram>
            $<TARGET_FILE:bench_startup_bare> --runs 5
    DEPENDS tangram bench_startup_bare
    USES_TERMINAL
    COMMENT "Measuring start-up, idle CPU and peak memory of tangram")
endif()
