# Helpers that give every engine library, tool, test and benchmark the same flags.

# Warnings and the floating-point rules the deterministic simulation depends on:
# no fast-math, no fused multiply-add contraction, SSE2 floats (the x86-64 default).
# A result marked [[nodiscard]] (a load, save, read or write that can be refused) that a call
# ignores fails the build: a caller either handles the refusal or says at the call why it may
# go (a cast to void with the reason beside it).
add_library(vrik_flags INTERFACE)
target_compile_options(vrik_flags INTERFACE
    -Wall -Wextra -Werror=unused-result -ffp-contract=off -fno-fast-math)
target_include_directories(vrik_flags INTERFACE ${CMAKE_SOURCE_DIR}/src)
# SDL's compile flags define _REENTRANT in whatever links it. Every source defines it, so one
# precompiled header fits every target (with glibc and _GNU_SOURCE it changes nothing).
target_compile_definitions(vrik_flags INTERFACE _REENTRANT)
# In a unity build every source is included into a batch, and GCC takes a test fixture in an
# anonymous namespace for one declared in a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vrik_flags INTERFACE -Wno-subobject-linkage)
endif()
if(VRIK_SANITIZE)
    target_compile_options(vrik_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(vrik_flags INTERFACE -fsanitize=address,undefined)
    # GCC's flow warnings misread the sanitizers' instrumented copies of std::string and
    # std::vector as overlapping or out of bounds; the sanitizers themselves check those copies.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(vrik_flags INTERFACE -Wno-restrict -Wno-array-bounds)
    endif()
endif()

# vrik_precompile(<target> [ALWAYS] [header...])
# The target compiles with the standard headers most sources include (and the given ones)
# precompiled: always with ALWAYS (the test programs, where GoogleTest and GoogleMock cost several
# seconds of every source), else only with VRIK_PCH. The extra build trees of the test run set
# VRIK_PCH; the main tree leaves it off for the libraries, so a source that forgets an include
# still fails there.
# The header is compiled once per kind, by a host target of its own, and every target of that
# kind reuses it: most targets are one or two unity batches, so a header of their own would cost
# more than it saves. The hosts have the flags and definitions of the targets that reuse them.
function(vrik_precompile target)
    cmake_parse_arguments(ARG "ALWAYS" "" "" ${ARGN})
    if(NOT (VRIK_PCH OR ARG_ALWAYS))
        return()
    endif()
    if(ARG_ALWAYS)
        set(host vrik_pch_tests)
    else()
        set(host vrik_pch_libraries)
    endif()
    if(NOT TARGET ${host})
        set(empty ${CMAKE_BINARY_DIR}/placeholders/${host}.cpp)
        file(WRITE ${empty} "// Compiles the shared precompiled header only.\n")
        add_library(${host} OBJECT ${empty})
        target_link_libraries(${host} PRIVATE vrik_flags)
        if(ARG_ALWAYS)
            target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
            vrik_test_definitions(${host})
            vrik_test_optimisation(${host})
        endif()
        target_precompile_headers(${host} PRIVATE
            <algorithm> <cstdint> <cstring> <filesystem> <fstream> <functional> <map>
            <memory> <sstream> <string> <vector> ${ARG_UNPARSED_ARGUMENTS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    if(ARG_ALWAYS)
        vrik_test_optimisation(${target})
    endif()
endfunction()

# vrik_test_optimisation(<target>): a test program's own sources compile with -O1 where the
# build type optimises more: GCC spends most of an optimised tree's build on the large test
# sources at -O2, and -O1 compiles them in about two thirds of the time while the tests run as
# fast (they spend their time in the libraries). The libraries, the game and the fuzz replayers
# keep the build type's flags; the game replaying every level's solution stays the optimised
# determinism point. Every target that reuses the test programs' precompiled header gets the
# same level as its host (GCC cannot use a header precompiled at another level, and may crash
# trying).
function(vrik_test_optimisation target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# vrik_test_definitions(<target>): where a test program finds the sources and its build tree.
function(vrik_test_definitions target)
    target_compile_definitions(${target} PRIVATE
        VRIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VRIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# vrik_library(<folder> [EXCLUDE file...] [DEPS target...])
# One static library `vrik_<folder>` from every .cpp in src/<folder> and its rooms (subfolders,
# `src/creator/edit`): a room orders a large folder, it is no library of its own.
function(vrik_library folder)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
    string(REPLACE "/" "_" name "${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${folder}/${ex})
    endforeach()
    if(NOT sources)
        set(placeholder ${CMAKE_BINARY_DIR}/placeholders/${name}.cpp)
        file(WRITE ${placeholder} "// ${folder} has no sources yet.\n")
        set(sources ${placeholder})
    endif()
    add_library(vrik_${name} STATIC ${sources})
    target_link_libraries(vrik_${name} PUBLIC vrik_flags ${ARG_DEPS})
    vrik_precompile(vrik_${name})
endfunction()

# How long a whole test program may run in one process before CTest takes it for hung. The
# sanitizers' unoptimised code runs several times slower: on two busy cores the creator's tests
# took 690 of the 900 seconds, so there the limit is four times as long.
if(VRIK_SANITIZE)
    set(VRIK_WHOLE_TEST_TIMEOUT 3600)
else()
    set(VRIK_WHOLE_TEST_TIMEOUT 900)
endif()

# vrik_test(<folder> [DEPS target...])
# One GoogleTest executable `<folder>_tests` from every .cpp in tests/<folder> and its subfolders
# (a folder's rooms, as tests/creator/ui mirrors src/creator/ui). CTest runs each
# test on its own, and the whole executable once more in a shuffled order (`<folder>.shuffled`,
# a new order each run; the output names the seed), so no test can depend on another's leftovers.
function(vrik_test folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    string(REPLACE "/" "_" name "${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE vrik_flags vrik_testmain vrik_testsupport
        ${ARG_DEPS} GTest::gtest GTest::gmock)
    vrik_test_definitions(${name}_tests)
    vrik_precompile(${name}_tests ALWAYS <gtest/gtest.h> <gmock/gmock.h>)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "VRIK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    add_test(NAME ${name}.shuffled COMMAND ${name}_tests --gtest_shuffle)
    set_tests_properties(${name}.shuffled PROPERTIES LABELS shuffled TIMEOUT ${VRIK_WHOLE_TEST_TIMEOUT}
        ENVIRONMENT "VRIK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    set_property(GLOBAL APPEND PROPERTY VRIK_TEST_TARGETS ${name}_tests)
endfunction()

# vrik_bench(<name> <sources...> DEPS target...)
function(vrik_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE vrik_flags ${ARG_DEPS} benchmark::benchmark)
endfunction()
