# libFuzzer targets over every outside input, built with clang (-fsanitize=fuzzer,address,undefined) by
# `make fuzz` in its own build; the checks they run also replay as regression tests in the normal suite.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the fuzz targets need clang (make fuzz configures clang++-14)")
endif()
set(_fuzz "${CMAKE_SOURCE_DIR}/fuzz")

add_library(tangram_fuzz_checks STATIC
  ${_fuzz}/targets/fuzz_support.cpp ${_fuzz}/targets/level_line_check.cpp ${_fuzz}/targets/string_table_check.cpp
  ${_fuzz}/targets/ad_settings_check.cpp ${_fuzz}/targets/play_script_check.cpp ${_fuzz}/targets/prefs_file_check.cpp)
target_include_directories(tangram_fuzz_checks PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tangram_fuzz_checks PUBLIC tangram_app_lib)

foreach(name level_line string_table ad_settings play_script prefs_file)
  add_executable(${name}_fuzzer ${_fuzz}/${name}_fuzzer.cpp)
  target_link_libraries(${name}_fuzzer PRIVATE tangram_fuzz_checks)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
add_custom_target(tangram_fuzzers DEPENDS
  level_line_fuzzer string_table_fuzzer ad_settings_fuzzer play_script_fuzzer prefs_file_fuzzer)
