# Warnings for project code only (third-party headers come in as system includes).
function(motorina_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# motorina_library(NAME SOURCES... [DEPS ...])
# One static library per subsystem folder; the include root is src/.
function(motorina_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  motorina_warnings(${name})
endfunction()

# Environment of every test: no display, software rendering, only loopback traffic.
set(MOTORINA_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QTWEBENGINE_DISABLE_SANDBOX=1"
  "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking --disable-component-update --disable-sync"
  "QT_QUICK_CONTROLS_STYLE=Basic"
  "TZ=Europe/Rome"
  "LC_ALL=C.UTF-8"
  "MOTORINA_RESOURCES_DIR=${PROJECT_BINARY_DIR}/resources"
  "MOTORINA_ASSUME_CONNECTED=1"
)

# motorina_test(NAME SOURCES... [DEPS ...] [LABELS ...] [GUI] [NO_MAIN])
# A GoogleTest executable registered with ctest. Its main() creates a QCoreApplication (a
# QApplication with GUI; none with NO_MAIN, the test brings its own). Fixtures are read from
# the "fixtures" folder beside the test (MOTORINA_FIXTURES_DIR).
function(motorina_test name)
  cmake_parse_arguments(ARG "GUI;NO_MAIN" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest Qt6::Test motorina_testsupport)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE motorina_gtest_main_gui)
  elseif(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE motorina_gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE MOTORINA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  motorina_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MOTORINA_TEST_ENV}" TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# motorina_plain_test(NAME SOURCES... [DEPS ...] [LABELS ...])
# A GoogleTest executable without Qt (for the plate engine).
function(motorina_plain_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE MOTORINA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  motorina_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MOTORINA_TEST_ENV}" TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
