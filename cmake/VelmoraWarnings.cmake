# Warnings are on for our own targets only; third-party headers come in as
# system includes and stay quiet.
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# velmora_library(NAME <target> SOURCES ... DEPS ...): one static library per
# subsystem folder. DEPS are linked PUBLIC so that users of a subsystem see the
# layers below it and nothing above it.
function(velmora_library)
  cmake_parse_arguments(VL "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT VL_SOURCES)
    # A layer with no code yet still passes its dependencies on.
    add_library(${VL_NAME} INTERFACE)
    target_include_directories(${VL_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${VL_NAME} INTERFACE ${VL_DEPS})
    return()
  endif()
  add_library(${VL_NAME} STATIC ${VL_SOURCES})
  target_include_directories(${VL_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${VL_NAME} PUBLIC ${VL_DEPS} PRIVATE ${VL_PRIVATE_DEPS})
  velmora_warnings(${VL_NAME})
endfunction()

# Test code is built without optimisation unless VELMORA_OPTIMIZE_TESTS is on:
# at -O2 its many assertion templates take more than twice as long to compile,
# and the code under test (the libraries) keeps the build type's flags.
function(velmora_test_code target)
  if(NOT VELMORA_OPTIMIZE_TESTS)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # Every test file includes the test framework, whose headers are a quarter
  # of a test file's compile time: parsed once for all the tests instead (the
  # test support library's compile flags are those of the test executables).
  if(VELMORA_TEST_PCH)
    if(target STREQUAL "velmora_testsupport")
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    else()
      target_precompile_headers(${target} REUSE_FROM velmora_testsupport)
    endif()
  endif()
endfunction()

# velmora_test(NAME <exe> SOURCES ... DEPS ...): a GoogleTest executable whose
# cases are registered with CTest one by one.
function(velmora_test)
  cmake_parse_arguments(VT "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${VT_NAME} ${VT_SOURCES})
  target_link_libraries(${VT_NAME} PRIVATE ${VT_DEPS} velmora_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  velmora_warnings(${VT_NAME})
  velmora_test_code(${VT_NAME})
  gtest_discover_tests(${VT_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
