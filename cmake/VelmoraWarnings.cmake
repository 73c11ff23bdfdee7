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

# velmora_gui_library(NAME <target> SOURCES ... DEPS ...): a library of the
# window side. Like velmora_library, with Qt's meta-object compiler run on it.
function(velmora_gui_library)
  cmake_parse_arguments(VG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT VG_SOURCES)
    add_library(${VG_NAME} INTERFACE)
    target_include_directories(${VG_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${VG_NAME} INTERFACE ${VG_DEPS})
    return()
  endif()
  add_library(${VG_NAME} STATIC ${VG_SOURCES})
  set_target_properties(${VG_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${VG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${VG_NAME} PUBLIC ${VG_DEPS})
  velmora_warnings(${VG_NAME})
endfunction()

# velmora_gui_test(NAME <exe> SOURCES ... DEPS ...): a GoogleTest executable
# for the window side. Its main (tests/gui/GuiTestMain.cpp) makes the
# QApplication on Qt's offscreen platform, so no test needs a display.
function(velmora_gui_test)
  cmake_parse_arguments(VT "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${VT_NAME} ${VT_SOURCES} ${PROJECT_SOURCE_DIR}/tests/gui/GuiTestMain.cpp)
  set_target_properties(${VT_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${VT_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui)
  target_link_libraries(${VT_NAME} PRIVATE ${VT_DEPS} velmora_testsupport GTest::gtest GTest::gmock)
  velmora_warnings(${VT_NAME})
  # Qt builds its users position-independent, so the test framework's
  # precompiled header (built without) cannot be shared here.
  if(NOT VELMORA_OPTIMIZE_TESTS)
    target_compile_options(${VT_NAME} PRIVATE -O0)
  endif()
  gtest_discover_tests(${VT_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
