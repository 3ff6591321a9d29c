# Helpers that give every subsystem the same shape: one static library built
# from the .cpp files of its folders, one GoogleTest program per subsystem.
#
# Include walls: a library's headers are reached through generated include
# trees of symbolic links, one public and one private tree per library, so a
# source sees the public headers of the libraries it links and its own
# private ones, nothing else. A header's include name is its path from the
# project root.
#
# Layers: ORVELLE_LAYERS (top-level CMakeLists.txt) lists the libraries lowest
# first; a library may link only libraries below it. The layer check test
# (tools/layercheck) reads the manifest written here and fails on any include
# of a higher layer's header.

set(ORVELLE_WARNINGS -Wall -Wextra)

# Unity builds: each library and test program compiles its sources in
# batches, in the order of their paths, which parses the shared headers once
# per batch. A test source keeps its file-local names in a namespace named
# after its file, so that they never meet a neighbour's; a source that cannot
# is listed in cmake/StandAloneSources.cmake with its reason and compiles
# alone.
option(ORVELLE_UNITY "Compile each target's sources in batches" ON)
set(ORVELLE_UNITY_BATCH 64 CACHE STRING "Sources per batch of a library's unity build")
# Test sources are smaller and share their fixtures, which a batch compiles once.
set(ORVELLE_TEST_UNITY_BATCH 64 CACHE STRING "Sources per batch of a test program's unity build")
include(${CMAKE_CURRENT_LIST_DIR}/StandAloneSources.cmake)

function(_orvelle_batch_sources target batch)
  if(NOT ORVELLE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  # g++ warns of types with linkage built on a source's unnamed-namespace
  # types once the source is no longer the main file, as in a batch; each
  # source is still compiled once, into one object, so nothing can differ.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
    if(rel IN_LIST ORVELLE_STAND_ALONE_SOURCES)
      set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
set(ORVELLE_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)
set(ORVELLE_LAYER_MANIFEST ${CMAKE_BINARY_DIR}/layers.txt)
file(WRITE ${ORVELLE_LAYER_MANIFEST} "root ${PROJECT_SOURCE_DIR}\n")

function(_orvelle_include_name out file)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# Links each header under <tree>/<include name>.
function(_orvelle_link_headers tree)
  foreach(header IN LISTS ARGN)
    _orvelle_include_name(name ${header})
    get_filename_component(dir ${tree}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${tree}/${name} SYMBOLIC)
  endforeach()
endfunction()

# Test and fuzz harness code keeps AddressSanitizer's checks of the heap,
# the stack and globals in the sanitizer build, but leaves out the
# undefined-behaviour checks, which double its compile time, and the checks
# of stack use after scope, which poison every local of unoptimised code and
# add a quarter; the libraries it drives keep them all.
function(orvelle_harness_code target)
  if(ORVELLE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
  endif()
endfunction()

function(_orvelle_layer_rank out name)
  list(FIND ORVELLE_LAYERS ${name} rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# orvelle_library(<name> DIRS <dir>... [LIBS <lib>...]
#                 [HEADERS <dir>...] [PRIVATE_HEADERS <file or glob>...]
#                 [PUBLIC_HEADERS <file>...])
# DIRS hold the sources (and, without HEADERS, the headers); HEADERS name
# other folders of public headers. Every header is public unless matched by
# PRIVATE_HEADERS and not named in PUBLIC_HEADERS. Paths are relative to the
# calling CMakeLists.txt.
function(orvelle_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS;HEADERS;PRIVATE_HEADERS;PUBLIC_HEADERS" ${ARGN})
  _orvelle_layer_rank(rank ${name})
  if(rank LESS 0)
    message(FATAL_ERROR "${name} is not in ORVELLE_LAYERS")
  endif()
  foreach(lib IN LISTS A_LIBS)
    _orvelle_layer_rank(lib_rank ${lib})
    if(lib_rank GREATER_EQUAL rank)
      message(FATAL_ERROR "${name} links ${lib}, which is not below it in ORVELLE_LAYERS")
    endif()
  endforeach()

  set(sources)
  set(headers)
  set(scan_dirs)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
    get_filename_component(abs ${dir} ABSOLUTE)
    list(APPEND scan_dirs ${abs})
  endforeach()
  if(A_HEADERS)
    set(header_dirs ${A_HEADERS})
  else()
    set(header_dirs ${A_DIRS})
  endif()
  foreach(dir IN LISTS header_dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.inc)
    list(APPEND headers ${found})
    get_filename_component(abs ${dir} ABSOLUTE)
    list(APPEND scan_dirs ${abs})
  endforeach()
  set(private)
  foreach(pattern IN LISTS A_PRIVATE_HEADERS)
    file(GLOB found CONFIGURE_DEPENDS ${pattern})
    list(APPEND private ${found})
  endforeach()
  foreach(file IN LISTS A_PUBLIC_HEADERS)
    get_filename_component(abs ${file} ABSOLUTE)
    list(REMOVE_ITEM private ${abs})
  endforeach()
  if(private)
    list(REMOVE_ITEM headers ${private})
  endif()

  set(tree ${ORVELLE_INCLUDE_TREES}/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/public ${tree}/private)
  _orvelle_link_headers(${tree}/public ${headers})
  _orvelle_link_headers(${tree}/private ${private})

  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  _orvelle_batch_sources(${name} ${ORVELLE_UNITY_BATCH} ${sources})
  target_include_directories(${name} PUBLIC ${tree}/public PRIVATE ${tree}/private)
  target_compile_options(${name} PRIVATE ${ORVELLE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS})

  list(REMOVE_DUPLICATES scan_dirs)
  string(REPLACE ";" " " dirs_text "${scan_dirs}")
  file(APPEND ${ORVELLE_LAYER_MANIFEST} "library ${name} ${rank} ${dirs_text}\n")
  foreach(header IN LISTS headers private)
    _orvelle_include_name(include_name ${header})
    file(APPEND ${ORVELLE_LAYER_MANIFEST} "header ${name} ${include_name}\n")
  endforeach()
endfunction()

# The private include tree of a library, for white-box tests.
function(orvelle_private_headers_of target)
  foreach(lib IN LISTS ARGN)
    target_include_directories(${target} PRIVATE ${ORVELLE_INCLUDE_TREES}/${lib}/private)
  endforeach()
endfunction()

# orvelle_test(<name> DIRS <dir>... LIBS <lib>... [PRIVATE_OF <lib>...]
#              [SOURCES <file>...] [EXCLUDE <dir>...]
#              [OWN_PROCESS <suite.test>...] [TIMEOUT <seconds>])
# The program is built from the .cpp files of DIRS and their subfolders,
# but for the folders named in EXCLUDE (other programs, loadable modules the
# tests build apart), and from SOURCES. Test helpers live in tests/support
# and are included by their path from tests/ (test_support).
# The program's tests run in one process, one CTest test per program; the
# tests named in OWN_PROCESS (gtest filters) each run in a process of their
# own, beside the rest: those that need a fresh process, and long plays that
# CTest then runs in parallel. TIMEOUT bounds each of these CTest tests.
function(orvelle_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "DIRS;LIBS;PRIVATE_OF;SOURCES;EXCLUDE;OWN_PROCESS" ${ARGN})
  set(sources)
  foreach(file IN LISTS A_SOURCES)
    get_filename_component(abs ${file} ABSOLUTE)
    list(APPEND sources ${abs})
  endforeach()
  set(excluded)
  foreach(dir IN LISTS A_EXCLUDE)
    get_filename_component(abs ${dir} ABSOLUTE)
    list(APPEND excluded ${abs})
  endforeach()
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(file IN LISTS found)
      get_filename_component(folder ${file} DIRECTORY)
      set(skip OFF)
      foreach(out IN LISTS excluded)
        string(FIND "${folder}/" "${out}/" at)
        if(at EQUAL 0)
          set(skip ON)
        endif()
      endforeach()
      if(skip)
        continue()
      endif()
      list(APPEND sources ${file})
    endforeach()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  _orvelle_batch_sources(${name} ${ORVELLE_TEST_UNITY_BATCH} ${sources})
  target_compile_options(${name} PRIVATE ${ORVELLE_WARNINGS})
  # Test code compiles unoptimised, in half the time of -Og (40 % of -O2); the
  # libraries under test keep their level.
  target_compile_options(${name} PRIVATE -O0)
  orvelle_harness_code(${name})
  orvelle_private_headers_of(${name} ${A_PRIVATE_OF})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)

  foreach(test IN LISTS A_OWN_PROCESS)
    add_test(NAME ${name}/${test} COMMAND ${name} --gtest_filter=${test})
    set_tests_properties(${name}/${test} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
    if(A_TIMEOUT)
      set_tests_properties(${name}/${test} PROPERTIES TIMEOUT ${A_TIMEOUT})
    endif()
  endforeach()
  set(rest "*")
  if(A_OWN_PROCESS)
    list(JOIN A_OWN_PROCESS ":" own)
    set(rest "*-${own}")
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 --gtest_filter=${rest})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# orvelle_bench(<name> SOURCES <file>... LIBS <lib>... [PRIVATE_OF <lib>...])
function(orvelle_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_OF" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVELLE_WARNINGS})
  orvelle_private_headers_of(${name} ${A_PRIVATE_OF})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
