include(GoogleTest)

# Test programs with threaded tests (label "threads"), built again under ThreadSanitizer.
add_custom_target(tsan_tests)

set(VH_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(VH_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

if(VH_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VH_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# vh_library(NAME [SHARED] [DIR folder] DEPS ... [PRIVATE_DEPS ...])
# Builds every .cpp below the folder of the calling CMakeLists.txt (or DIR).
function(vh_library name)
  cmake_parse_arguments(A "SHARED" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(A_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VH_WARNINGS})
  target_compile_definitions(${name} PUBLIC VH_RESOURCE_DIR="${VH_RESOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# vh_test(NAME LABEL label DEPS ...): one GoogleTest executable from the .cpp files of the
# calling folder, each test labelled with its subsystem (ctest -L label).
function(vh_test name)
  cmake_parse_arguments(A "" "LABEL" "DEPS;SOURCES;EXTRA_LABELS" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VH_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} test_support GTest::gmock)
  if("threads" IN_LIST A_EXTRA_LABELS)
    add_dependencies(tsan_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${A_LABEL}" TIMEOUT 300)
  if(A_EXTRA_LABELS)
    # The discovery script splits list-valued properties, so the full label list is set on
    # the discovered tests by a file ctest includes after the discovered tests.
    set(NAME ${name})
    set(TESTS_FILE "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
    set(LABELS "${A_LABEL};${A_EXTRA_LABELS}")
    configure_file(${CMAKE_SOURCE_DIR}/cmake/TestLabels.cmake.in
      ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  endif()
endfunction()

# vh_bench(NAME DEPS ...): a Google Benchmark program from the listed sources.
function(vh_bench name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VH_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# vh_fuzz(NAME SOURCES ... DEPS ... CORPUS dir [LABEL label]): with VH_FUZZ a libFuzzer program
# fuzz_NAME; otherwise a replay program that feeds every file of the corpus folder to the
# target once, registered as an ordinary test.
function(vh_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL fuzz)
  endif()
  if(VH_FUZZ)
    add_executable(fuzz_${name} ${A_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
  else()
    add_executable(fuzz_${name}_replay ${A_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_compile_options(fuzz_${name}_replay PRIVATE ${VH_WARNINGS})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${A_DEPS})
    add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name}_replay ${A_CORPUS})
    set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS "${A_LABEL};fuzz" TIMEOUT 300)
  endif()
endfunction()
