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

# Fuzzing: everything is built with the fuzzer's coverage and with ASan and UBSan, so a target
# sees inside every library it links, and any undefined behaviour stops the run.
if(VH_FUZZ)
  set(VH_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(-fsanitize=fuzzer-no-link ${VH_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
  add_link_options(${VH_FUZZ_SANITIZERS})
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

# vh_test(NAME LABEL label DEPS ... [SERIAL]): one GoogleTest executable from the .cpp files of
# the calling folder, each test labelled with its subsystem (ctest -L label). SERIAL runs its
# tests alone, for those that pace several processes by their frames.
function(vh_test name)
  cmake_parse_arguments(A "SERIAL" "LABEL" "DEPS;SOURCES;EXTRA_LABELS" ${ARGN})
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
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
  # Labels go on the folder: a list value does not survive gtest_discover_tests' PROPERTIES.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABEL} ${A_EXTRA_LABELS})
  # Under the fuzz build the programs carry the fuzzer's sanitizers: they list their tests
  # when ctest runs rather than during the build.
  if(VH_FUZZ)
    set(discovery PRE_TEST)
  else()
    set(discovery POST_BUILD)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE ${discovery}
    PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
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
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    # scripts/fuzz runs every target listed here on its corpus.
    set_property(GLOBAL APPEND PROPERTY VH_FUZZ_TARGETS "fuzz_${name} ${A_CORPUS}")
  else()
    add_executable(fuzz_${name}_replay ${A_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_compile_options(fuzz_${name}_replay PRIVATE ${VH_WARNINGS})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${A_DEPS})
    add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name}_replay ${A_CORPUS})
    set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS "${A_LABEL};fuzz" TIMEOUT 300)
  endif()
endfunction()
