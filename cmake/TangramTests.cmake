# tangram_discover_gtests(target labels [environment]): registers a GoogleTest executable's tests with CTest
# and gives every discovered test all the given labels (and the one environment setting). gtest_discover_tests
# flattens a list passed as LABELS, so the labels are set by a small script that CTest reads after the
# discovered tests.
function(tangram_discover_gtests target labels)
  if(ARGC GREATER 2 AND NOT "${ARGV2}" STREQUAL "")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${ARGV2}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${script}"
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# tangram_source_labels(src base out): the labels of a test source, base plus those of every line
# "// ctest-labels: a;b" in it (tests that use threads carry "threaded" so they also run under TSan).
function(tangram_source_labels src base out)
  set(labels ${base})
  file(STRINGS ${src} label_lines REGEX "^// ctest-labels: ")
  foreach(line ${label_lines})
    string(REPLACE "// ctest-labels: " "" extra "${line}")
    list(APPEND labels ${extra})
  endforeach()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# tangram_test_folder(PREFIX p LABEL l LINK libs... [SOURCES files...] [ONLY names...] [EXCLUDE names...]
#                     [ENVIRONMENT var=value] [TMP] [EXE])
# One test executable per *_test.cpp of the calling folder (or only those named in ONLY, less EXCLUDE),
# named p_<file>, so a file being written never blocks the others. Each links LINK and gtest_main and
# compiles SOURCES (a shared fixture) too. Its tests carry the label l, "threaded" for a file named
# *_threaded_test.cpp, and the labels of the source's "// ctest-labels:" lines (tests that use threads
# also run under TSan). TMP defines TANGRAM_TEST_TMP, a scratch folder in the build tree; EXE defines
# TANGRAM_EXE, the tangram executable, and builds it first. ENVIRONMENT is set for every test (one value:
# gtest_discover_tests flattens lists).
function(tangram_test_folder)
  cmake_parse_arguments(T "TMP;EXE" "PREFIX;LABEL;ENVIRONMENT" "LINK;SOURCES;ONLY;EXCLUDE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if((T_ONLY AND NOT name IN_LIST T_ONLY) OR name IN_LIST T_EXCLUDE)
      continue()
    endif()
    set(target ${T_PREFIX}_${name})
    add_executable(${target} ${src} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LINK} GTest::gtest_main)
    if(T_TMP)
      target_compile_definitions(${target} PRIVATE TANGRAM_TEST_TMP="${CMAKE_CURRENT_BINARY_DIR}/tmp")
    endif()
    if(T_EXE)
      target_compile_definitions(${target} PRIVATE TANGRAM_EXE="$<TARGET_FILE:tangram>")
      add_dependencies(${target} tangram)
    endif()
    tangram_source_labels(${src} "${T_LABEL}" labels)
    if(name MATCHES "_threaded_test$")
      list(APPEND labels threaded)
    endif()
    tangram_discover_gtests(${target} "${labels}" "${T_ENVIRONMENT}")
  endforeach()
endfunction()
