# Writes the git revision of the source tree as C++ (run at every build with cmake -P):
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<file.cpp> -P VrikGitRevision.cmake
# The file is replaced only when its text changes, so an unchanged revision rebuilds nothing.
# Outside a git checkout (a source archive) the revision is unknown: the commit then comes from
# cmake/archive-commit.txt, which `git archive` fills in (export-subst), or stays empty.

set(number 0)
set(commit "")
set(modified false)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
        OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE count_status
        ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE head_status
        ERROR_QUIET)
    if(count_status EQUAL 0 AND head_status EQUAL 0 AND count MATCHES "^[0-9]+$"
       AND head MATCHES "^[0-9a-f]+$")
        set(number ${count})
        set(commit ${head})
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain
                                --untracked-files=no
            OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT changes STREQUAL "")
            set(modified true)
        endif()
    endif()
endif()
if(commit STREQUAL "" AND EXISTS ${SOURCE_DIR}/cmake/archive-commit.txt)
    file(READ ${SOURCE_DIR}/cmake/archive-commit.txt archived)
    string(STRIP "${archived}" archived)
    if(archived MATCHES "^[0-9a-f]+$")
        string(SUBSTRING ${archived} 0 12 commit)
    endif()
endif()

set(text "// Written by the build (cmake/VrikGitRevision.cmake): the revision the game was built from.
#include \"util/Revision.h\"

extern const BuildRevision kGitRevision;
const BuildRevision kGitRevision{${number}, \"${commit}\", ${modified}};
")
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
