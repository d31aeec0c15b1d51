# Build helpers shared by every library: one static library per folder under libs/, one test
# executable per library (labelled with the folder name), precompiled headers and ccache.

find_program(VQ_CCACHE ccache)
if(VQ_CCACHE)
    # Precompiled headers need these sloppiness settings for ccache to hit; the base folder and
    # no-hash-dir settings let a fresh clone in another folder reuse what an earlier build cached.
    set(VQ_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "CCACHE_NOHASHDIR=true" "CCACHE_MAXSIZE=20G"
        ${VQ_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${VQ_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VQ_LAUNCHER})
endif()

# How many test files one unity unit of a test executable takes.
set(VQ_TEST_UNITY_BATCH 6 CACHE STRING "Test files compiled together in one unit")

set(VQ_COMMON_PCH <string> <string_view> <vector> <optional> <memory> <chrono> <functional> <map>
    <unordered_map> <mutex> <tl/expected.hpp>)

# vq_library(<folder> [UNITY_TESTS] [DEPS <targets>...] [PCH <headers>...])
# Makes target vorlaquin_<folder> (alias vorlaquin::<folder>) from libs/<folder>/src/**.cpp; tests in
# libs/<folder>/tests/*_test.cpp become one executable <folder>_tests added at the end of configure,
# with any other tests/*.cpp as its support code.
# UNITY_TESTS compiles the test files in batches (see vq_unity_test_units); the library's test files
# must then keep their file-local names distinct (shared helpers go into a support header).
function(vq_library folder)
    cmake_parse_arguments(ARG "UNITY_TESTS" "" "DEPS;PCH" ${ARGN})
    string(REPLACE "-" "_" name "vorlaquin_${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    if(NOT sources)
        # A library still without code: headers only, so dependents configure.
        add_library(${name} INTERFACE)
        add_library(vorlaquin::${folder} ALIAS ${name})
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    add_library(vorlaquin::${folder} ALIAS ${name})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(${name} PRIVATE ${VQ_COMMON_PCH} ${ARG_PCH})
    if(VQ_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        set_property(GLOBAL APPEND PROPERTY VQ_PENDING_TESTS
                     "${folder}|${CMAKE_CURRENT_SOURCE_DIR}|${ARG_UNITY_TESTS}")
    endif()
endfunction()

# vq_test_deps(<folder> <targets>...): extra libraries a library's tests link.
function(vq_test_deps folder)
    set_property(GLOBAL APPEND PROPERTY VQ_TEST_DEPS_${folder} ${ARGN})
endfunction()

# vq_test_executable(<target> <label>): the build settings every test executable shares.
# No compiler definition carries a folder of this machine (tests ask testkit's paths.hpp), so a
# clone elsewhere reuses the compiler cache.
# Test code itself is compiled without optimisation in the sanitizer build: its cost is code
# generation for many short test bodies, which -O0 halves, while the libraries under test keep -O1
# (the sanitizers stay on and line tables still give file and line).
function(vq_test_executable exe label)
    target_precompile_headers(${exe} PRIVATE ${VQ_COMMON_PCH} <gtest/gtest.h> <gmock/gmock.h>)
    if(VQ_SANITIZE)
        target_compile_options(${exe} PRIVATE $<$<CONFIG:Debug>:-O0>)
    endif()
    # Listing a large sanitizer executable's tests can take longer than the default five seconds on
    # a busy machine, and a listing that times out fails the whole run.
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS ${label})
endfunction()

# vq_unity_test_units(<out_var> <exe> <files>...): compiles test files in batches (a unity build):
# they share the same heavy headers and template instantiations, and test code is most of what a
# cold build compiles. A unit takes the files of one topic, the part of the file name before its
# first underscore ("stores_links_test.cpp" is a "stores" test), at most VQ_TEST_UNITY_BATCH files,
# in name order. Files of one unit share their file-local names, so a new test file can only ever
# collide with the tests of its own topic: adding one never regroups the files of other topics the
# way a flat batch list would.
# The units are written here rather than by CMake's UNITY_BUILD, which includes each file by its
# absolute path: ours include it relative to the unit, so the same unit in a clone elsewhere hashes
# alike and comes from the compiler cache.
function(vq_unity_test_units out exe)
    set(files ${ARGN})
    list(SORT files)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${exe}_units)
    set(units)
    foreach(file IN LISTS files)
        get_filename_component(name ${file} NAME)
        string(REGEX REPLACE "_.*" "" topic "${name}")
        if(NOT DEFINED count_${topic})
            set(count_${topic} 0)
        endif()
        math(EXPR unit "${count_${topic}} / ${VQ_TEST_UNITY_BATCH}")
        math(EXPR count_${topic} "${count_${topic}} + 1")
        set(unit_name ${topic}_${unit})
        if(NOT DEFINED body_${unit_name})
            set(body_${unit_name} "")
            list(APPEND units ${unit_name})
        endif()
        file(RELATIVE_PATH relative ${dir} ${file})
        string(APPEND body_${unit_name} "#include \"${relative}\"\n")
    endforeach()
    set(generated)
    foreach(unit_name IN LISTS units)
        # CONFIGURE rewrites a unit only when its text changes, so re-running CMake rebuilds nothing.
        file(CONFIGURE OUTPUT ${dir}/${unit_name}.cpp CONTENT "${body_${unit_name}}" @ONLY)
        list(APPEND generated ${dir}/${unit_name}.cpp)
    endforeach()
    set(${out} ${generated} PARENT_SCOPE)
endfunction()

function(vq_add_pending_tests)
    if(NOT VQ_TESTS)
        return()
    endif()
    get_property(pending GLOBAL PROPERTY VQ_PENDING_TESTS)
    foreach(entry IN LISTS pending)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 folder)
        list(GET parts 1 dir)
        list(GET parts 2 unity)
        file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
        if(NOT tests)
            continue()
        endif()
        string(REPLACE "-" "_" lib "vorlaquin_${folder}")
        set(exe ${folder}_tests)
        # Other sources beside the tests are their shared support, compiled once, outside the units.
        file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
        list(FILTER support EXCLUDE REGEX "_test\\.cpp$")
        if(unity)
            vq_unity_test_units(units ${exe} ${tests})
            # The test files stay listed (not compiled on their own) so editors see them.
            set_source_files_properties(${tests} PROPERTIES HEADER_FILE_ONLY ON)
            add_executable(${exe} ${units} ${tests} ${support})
        else()
            add_executable(${exe} ${tests} ${support})
        endif()
        get_property(extra GLOBAL PROPERTY VQ_TEST_DEPS_${folder})
        target_link_libraries(${exe} PRIVATE ${lib} ${extra} vorlaquin::testkit
                              GTest::gmock GTest::gtest_main)
        target_include_directories(${exe} PRIVATE ${dir}/src ${dir}/tests)
        vq_test_executable(${exe} ${folder})
    endforeach()
endfunction()
