# Start-up, peak memory and idle CPU of the executable, measured from outside it (median of 5 runs):
#   cmake --build <build> --target bench_startup     (window runs need DISPLAY, e.g. Xvfb :99)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_custom_target(bench_startup
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup_measure.py $<TARGET_FILE:tangram> --runs 5
    DEPENDS tangram
    USES_TERMINAL
    COMMENT "Measuring start-up, memory and idle CPU of tangram")
endif()
