# Gives the tests their CTest labels as each test file declares them, in a line of its own near
# its top:
#   // CTest labels: text_and_files
# Every test of a suite defined in that file carries the labels, so a suite added to the file is
# labelled with it, and `ctest -L text_and_files` runs them. ctest reads this script after the
# tests listed from the test binary: TEST_SOURCE_DIR is the tests' folder, TEST_LIST names the
# variable that holds the listed tests' names.
file(GLOB_RECURSE sources "${TEST_SOURCE_DIR}/*.cpp")
set(labels)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" declared REGEX "^// CTest labels: " LIMIT_COUNT 1)
  if(NOT declared)
    continue()
  endif()
  string(REGEX REPLACE "^// CTest labels: " "" declared "${declared}")
  string(REGEX MATCHALL "[A-Za-z0-9_]+" declared "${declared}")
  file(STRINGS "${source}" heads REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\( *[A-Za-z0-9_]+")
  foreach(head IN LISTS heads)
    string(REGEX REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+).*" "\\1" suite "${head}")
    foreach(label IN LISTS declared)
      list(APPEND labels ${label})
      list(APPEND suites_${label} ${suite})
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES labels)
foreach(label IN LISTS labels)
  list(REMOVE_DUPLICATES suites_${label})
  list(JOIN suites_${label} "|" pattern_${label})
endforeach()
foreach(test IN LISTS ${TEST_LIST})
  set(testLabels)
  foreach(label IN LISTS labels)
    # A parameterised test is named "Instances/Suite.Case/N".
    if(test MATCHES "^([A-Za-z0-9_]+/)?(${pattern_${label}})\\.")
      list(APPEND testLabels ${label})
    endif()
  endforeach()
  if(testLabels)
    set_tests_properties("${test}" PROPERTIES LABELS "${testLabels}")
  endif()
endforeach()
