# libFuzzer targets over every outside input, built with clang (-fsanitize=fuzzer,address,undefined) by
# `make fuzz` in its own build; the checks they run also replay as regression tests in the normal suite.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the fuzz targets need clang (make fuzz configures clang++-14)")
endif()
set(_fuzz "${CMAKE_SOURCE_DIR}/fuzz")

add_library(tangram_fuzz_checks STATIC
  ${_fuzz}/targets/fuzz_support.cpp ${_fuzz}/targets/level_line_check.cpp ${_fuzz}/targets/string_table_check.cpp
  ${_fuzz}/targets/ad_settings_check.cpp ${_fuzz}/targets/play_script_check.cpp ${_fuzz}/targets/prefs_file_check.cpp
  ${_fuzz}/targets/picture_check.cpp ${_fuzz}/targets/sound_file_check.cpp ${_fuzz}/targets/language_list_check.cpp
  ${_fuzz}/targets/level_file_check.cpp)
target_include_directories(tangram_fuzz_checks PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tangram_fuzz_checks PUBLIC tangram_app_lib tangram_scenes)

set(_fuzzers level_line string_table ad_settings play_script prefs_file picture sound_file language_list level_file)
foreach(name ${_fuzzers})
  add_executable(${name}_fuzzer ${_fuzz}/${name}_fuzzer.cpp)
  target_link_libraries(${name}_fuzzer PRIVATE tangram_fuzz_checks)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
list(TRANSFORM _fuzzers APPEND _fuzzer OUTPUT_VARIABLE _fuzzer_targets)
add_custom_target(tangram_fuzzers DEPENDS ${_fuzzer_targets})
