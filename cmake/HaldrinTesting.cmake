# haldrin_add_test(NAME name SOURCES ... LIBS ... [GUI])
# One GoogleTest executable, its cases discovered by ctest. Every test runs on
# Qt's offscreen platform; GUI marks the executables that show windows.
include(GoogleTest)
find_package(GTest REQUIRED)

function(haldrin_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Tests may fail, kill or skip the flushes of the engine's write path.
  set_target_properties(${T_NAME} PROPERTIES HALDRIN_FAULT_INJECTION ON)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_headers GTest::gtest GTest::gtest_main Qt6::Core)
  # Every test prints Qt strings as text when an assertion fails.
  target_compile_options(${T_NAME} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/qt_print.h)
  target_compile_definitions(${T_NAME} PRIVATE
    HALDRIN_SHARED_DIR="${HALDRIN_SHARED_DIR}"
    HALDRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
