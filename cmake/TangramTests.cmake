# tangram_discover_gtests(target labels): registers a GoogleTest executable's tests with CTest and gives
# every discovered test all the given labels. gtest_discover_tests flattens a list passed as LABELS, so
# the labels are set by a small script that CTest reads after the discovered tests.
function(tangram_discover_gtests target labels)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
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
