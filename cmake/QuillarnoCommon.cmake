# Compiler settings shared by every target of the project.
add_library(quillarno_common_cfg INTERFACE)
target_compile_features(quillarno_common_cfg INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(quillarno_common_cfg INTERFACE
  -Wall -Wextra -Wcast-qual -Wold-style-cast -Wnon-virtual-dtor -pedantic)
# GCC 12 warns of overlapping copies inside std::string's operator+ at -O3 (its bug 105651), in
# code that has none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quillarno_common_cfg INTERFACE -Wno-restrict)
endif()
if(QUILLARNO_WERROR)
  target_compile_options(quillarno_common_cfg INTERFACE -Werror)
endif()
if(QUILLARNO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(quillarno_common_cfg INTERFACE ${_san})
  target_link_options(quillarno_common_cfg INTERFACE ${_san})
endif()
if(QUILLARNO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLARNO_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  # Coverage for libFuzzer everywhere, and the sanitizers that turn a fault into a crash.
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  target_compile_options(quillarno_common_cfg INTERFACE ${_fuzz})
  target_link_options(quillarno_common_cfg INTERFACE -fsanitize=address,undefined)
endif()

# quillarno_add_test(NAME source... LIBS lib...): one GoogleTest program, registered with CTest.
function(quillarno_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main quillarno_common_cfg)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# quillarno_add_qt_test(NAME source... LIBS lib...): a GoogleTest program for widgets; its main
# runs the tests inside a QApplication on the offscreen platform, so they need no display.
function(quillarno_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest
                        quillarno_test_support quillarno_common_cfg)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
