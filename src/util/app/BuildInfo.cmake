# Build identifier and build time taken from the source tree's HEAD commit.
#
# From a CMakeLists.txt: include() this file and call zuredi_build_info(<source dir> <prefix>); it sets
#   <prefix>_ID        "yyyyMMdd.hhmmss.<short hex revision>" (commit date, local time)
#   <prefix>_TIME      "dd/MM/yyyy-hh:mm" (commit date, local time)
#   <prefix>_REVISION  the short hash, "0000000" without git or without a commit
#   <prefix>_GIT_FILES the git files whose change means another commit is checked out
# Without git or without a commit, the configure time stands in for the commit date.
#
# As a script: cmake -DSOURCE_DIR=<dir> -P BuildInfo.cmake prints ID=, TIME= and REVISION= lines.

function(zuredi_build_info source_dir prefix)
    set(revision "")
    set(id_date "")
    set(time "")
    set(git_files "")
    find_program(ZUREDI_GIT_EXECUTABLE git)
    if(ZUREDI_GIT_EXECUTABLE)
        execute_process(
            COMMAND ${ZUREDI_GIT_EXECUTABLE} log -1 "--format=%h %cd" "--date=format-local:%Y%m%d.%H%M%S %d/%m/%Y-%H:%M"
            WORKING_DIRECTORY ${source_dir}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        if(result EQUAL 0 AND output MATCHES "^([0-9a-f]+) ([0-9]+\\.[0-9]+) ([0-9/]+-[0-9:]+)$")
            set(revision ${CMAKE_MATCH_1})
            set(id_date ${CMAKE_MATCH_2})
            set(time ${CMAKE_MATCH_3})
        endif()

        # HEAD names the branch; the branch's ref (loose or packed) and the reflog move with each commit.
        execute_process(
            COMMAND ${ZUREDI_GIT_EXECUTABLE} symbolic-ref -q HEAD
            WORKING_DIRECTORY ${source_dir}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE ref
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        set(paths HEAD logs/HEAD packed-refs)
        if(NOT result EQUAL 0)
            set(ref "")
        endif()
        if(ref)
            list(APPEND paths ${ref})
        endif()
        set(path_args)
        foreach(path IN LISTS paths)
            list(APPEND path_args --git-path ${path})
        endforeach()
        execute_process(
            COMMAND ${ZUREDI_GIT_EXECUTABLE} rev-parse ${path_args}
            WORKING_DIRECTORY ${source_dir}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        if(result EQUAL 0)
            string(REPLACE "\n" ";" resolved "${output}")
            list(LENGTH paths count)
            math(EXPR last "${count} - 1")
            foreach(i RANGE ${last})
                list(GET resolved ${i} file)
                get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${source_dir})
                if(EXISTS ${file})
                    list(APPEND git_files ${file})
                elseif(ref AND i EQUAL last)
                    # A branch without a loose ref yet: its folder changes when a commit writes the ref.
                    get_filename_component(folder "${file}" DIRECTORY)
                    if(IS_DIRECTORY ${folder})
                        list(APPEND git_files ${folder})
                    endif()
                endif()
            endforeach()
            list(REMOVE_DUPLICATES git_files)
        endif()
    endif()

    if(NOT revision)
        set(revision 0000000)
        string(TIMESTAMP id_date "%Y%m%d.%H%M%S")
        string(TIMESTAMP time "%d/%m/%Y-%H:%M")
    endif()

    set(${prefix}_ID "${id_date}.${revision}" PARENT_SCOPE)
    set(${prefix}_TIME "${time}" PARENT_SCOPE)
    set(${prefix}_REVISION "${revision}" PARENT_SCOPE)
    set(${prefix}_GIT_FILES "${git_files}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT SOURCE_DIR)
        message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<dir> -P BuildInfo.cmake")
    endif()
    zuredi_build_info(${SOURCE_DIR} info)
    message("ID=${info_ID}")
    message("TIME=${info_TIME}")
    message("REVISION=${info_REVISION}")
endif()
