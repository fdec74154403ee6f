# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# Every domain folder under src/ is one library named after its path
# (src/util/mem -> zuredi_util_mem). Libraries name their dependencies explicitly,
# so the graph stays one-way and test executables link only what they use.
#
# The libraries are static, except in the test flavours (ZUREDI_SHARED_LIBS): there each
# library is one shared object, so that six hundred test programs do not each carry a copy of
# the tree they link. A shared library runs the static initialisers of all its objects, a
# static one only those of the objects a program uses; each object that registers something
# at start (command-line options, settings keys, meta-types) registers what the object itself
# needs, so what a program sees registered is the same in both.
if(ZUREDI_SHARED_LIBS)
    set(ZUREDI_LIBRARY_KIND SHARED)
else()
    set(ZUREDI_LIBRARY_KIND STATIC)
endif()

set(ZUREDI_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
set(ZUREDI_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(zuredi_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Precompiled Qt headers, built once and reused by every C++ target: the libraries' few QtCore
# headers (cmake/pch.h), or with TESTS whole Qt modules, for tests and benchmarks
# (cmake/pch_test.h). A shared library would define <target>_EXPORTS, and a definition the
# header was not built with costs the reuse.
function(zuredi_use_pch target)
    cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
    if(NOT ZUREDI_FUZZ)
        if(ARG_TESTS)
            target_precompile_headers(${target} REUSE_FROM zuredi_pch_test)
        else()
            target_precompile_headers(${target} REUSE_FROM zuredi_pch)
        endif()
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    endif()
endfunction()

# Each library has one logging category, named after it: zuredi_util_http logs through
# "zuredi.util.http", so a user can switch one library's debug output on with
# QT_LOGGING_RULES. The build writes the category's definition and a private header
# "LibraryLogging.h" that gives the library's .cpp files lcLibrary(); headers never include
# it, since it names whichever library is being compiled.
function(zuredi_library_logging name out_dir out_source)
    string(REGEX REPLACE "^zuredi_" "" rest ${name})
    string(REPLACE "_" "." category "zuredi.${rest}")
    set(symbol "zurediLog_${rest}")
    set(dir ${CMAKE_BINARY_DIR}/generated/logging/${name})
    set(header_text "// Made by the build: the logging category of ${name}.\n#pragma once\n\n#include <QLoggingCategory>\n\nQ_DECLARE_LOGGING_CATEGORY(${symbol})\n\nnamespace {\ninline const QLoggingCategory &lcLibrary()\n{\n    return ${symbol}();\n}\n} // namespace\n")
    set(source_text "// Made by the build: the logging category of ${name}.\n#include \"LibraryLogging.h\"\n\nQ_LOGGING_CATEGORY(${symbol}, \"${category}\")\n")
    file(CONFIGURE OUTPUT ${dir}/LibraryLogging.h CONTENT "${header_text}")
    file(CONFIGURE OUTPUT ${dir}/LibraryLogging.cpp CONTENT "${source_text}")
    set(${out_dir} ${dir} PARENT_SCOPE)
    set(${out_source} ${dir}/LibraryLogging.cpp PARENT_SCOPE)
endfunction()

# zuredi_add_library(<name> [DEPS targets...] [SOURCES files...])
# Without SOURCES, the folder's .cpp and .h files are the sources.
function(zuredi_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;PRIVATE_DEPS" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    zuredi_library_logging(${name} logging_dir logging_source)
    add_library(${name} ${ZUREDI_LIBRARY_KIND} ${sources} ${logging_source})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PUBLIC ${ZUREDI_SOURCE_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_include_directories(${name} PRIVATE ${logging_dir})
    set_property(GLOBAL APPEND PROPERTY ZUREDI_LIBRARIES ${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    zuredi_use_pch(${name})
endfunction()

# Runs moc for a test or benchmark program in place of AUTOMOC, whose per-program scan and
# empty compilation unit cost as much as compiling the test itself. Only its own sources are
# read: a .cpp with Q_OBJECT includes its "<name>.moc", a header's moc_<name>.cpp is compiled
# with the program. moc is given no include folders, since the test classes it reads use no
# macros of other headers, and reading all of Qt for each test is most of moc's time.
function(zuredi_moc_program target)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/moc)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE)
        # Generated sources (Remote Objects replicas and sources) come with their own moc step.
        string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
        if(NOT in_build EQUAL -1 OR NOT EXISTS ${path} OR NOT path MATCHES "\\.(cpp|h)$")
            continue()
        endif()
        file(STRINGS ${path} found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(NOT found)
            continue()
        endif()
        get_filename_component(base ${path} NAME_WE)
        if(path MATCHES "\\.cpp$")
            set(out ${dir}/${base}.moc)
            set_property(SOURCE ${path} APPEND PROPERTY OBJECT_DEPENDS ${out})
        else()
            set(out ${dir}/moc_${base}.cpp)
            target_sources(${target} PRIVATE ${out})
        endif()
        get_filename_component(name ${out} NAME)
        get_property(made DIRECTORY PROPERTY ZUREDI_MOC_FROM_${name})
        if(NOT made)
            add_custom_command(OUTPUT ${out} COMMAND Qt5::moc ${path} -o ${out} DEPENDS ${path} Qt5::moc
                COMMENT "moc ${base}" VERBATIM)
            set_property(DIRECTORY PROPERTY ZUREDI_MOC_FROM_${name} ${path})
        elseif(NOT made STREQUAL path)
            message(FATAL_ERROR "${path} and ${made} would share one moc output in ${dir}")
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${dir})
endfunction()

# zuredi_add_test(<name> SOURCES files... [LIBS targets...] [FIXTURES names...] [TIMEOUT seconds] [XVFB])
# One Qt Test executable, registered with CTest. XVFB runs it in real windows, under an X server
# of its own (tests/support/ui/run-under-xvfb), instead of offscreen; such tests carry the label
# "xvfb".
function(zuredi_add_test name)
    cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zuredi_moc_program(${name})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    zuredi_use_pch(${name} TESTS)
    # SVG pictures are drawn by it (util/images/SvgChild.h); ZUREDI_SVG_RENDER names it.
    add_dependencies(${name} zuredi-svg-render)
    if(ZUREDI_TSAN)
        # Qt's locks and queues told to the tool (tests/support/tsan/QtSync.cpp).
        target_link_libraries(${name} PRIVATE zuredi_tsan_qt_sync)
    endif()
    if(ARG_XVFB)
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/ui/run-under-xvfb $<TARGET_FILE:${name}>)
        list(APPEND ARG_LABELS xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${ZUREDI_TEST_ENVIRONMENT}")
    # QtTest's limit for one function (300 s) is no limit of one function on a loaded machine:
    # Qt 5.15's watchdog keeps the deadline it has when the next function begins before its own
    # thread has run, so functions in a row share one. A test given longer than that has the
    # whole of its own time as the limit instead; its waits end at their own limits, which name
    # what they waited for.
    if(ARG_TIMEOUT GREATER 300)
        math(EXPR function_ms "${ARG_TIMEOUT} * 1000")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${function_ms}")
    endif()
    if(ARG_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# zuredi_add_benchmark(<name> SOURCES files... [LIBS targets...])
function(zuredi_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zuredi_moc_program(${name})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    zuredi_use_pch(${name} TESTS)
endfunction()

# zuredi_add_fuzzer(<name> [QUIET] SOURCES files... [LIBS targets...])
# QUIET: the target starts by silencing the readers' warnings (fuzz/QuietStart.cpp).
function(zuredi_add_fuzzer name)
    cmake_parse_arguments(ARG "QUIET" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_QUIET)
        list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/QuietStart.cpp)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

set(ZUREDI_FIXTURE_ROOT ${CMAKE_BINARY_DIR}/fixtures)
set(ZUREDI_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "ZUREDI_TEST_FIXTURES=${ZUREDI_FIXTURE_ROOT}"
    "ZUREDI_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}/tests"
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${ZUREDI_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    # No test reaches the desktop's own keyring: a bus at a path where none listens, unless the
    # test starts its own (tests/support/keyring).
    "DBUS_SESSION_BUS_ADDRESS=unix:path=${ZUREDI_FIXTURE_ROOT}/no-session-bus"
    # The program drawing SVG pictures, which the tests find in the build.
    "ZUREDI_SVG_RENDER=$<TARGET_FILE:zuredi-svg-render>")
if(ZUREDI_TSAN)
    # Any report fails its test; tests/tsan.supp names only libraries built without the tool.
    # Qt's own event dispatcher in place of GLib's, whose wake-ups the tool cannot follow.
    list(APPEND ZUREDI_TEST_ENVIRONMENT
        "QT_NO_GLIB=1"
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endif()

# zuredi_layer_rank(<library> <rank> [reason]): see cmake/LayerRanks.cmake.
function(zuredi_layer_rank name rank)
    set_property(GLOBAL PROPERTY ZUREDI_RANK_${name} ${rank})
endfunction()

# zuredi_layer_gui(<library> <reason>): a library below the widget kit that may link Qt Gui
# or Qt Widgets; see cmake/LayerRanks.cmake.
set(ZUREDI_GUI_RANK 250)
function(zuredi_layer_gui name reason)
    set_property(GLOBAL PROPERTY ZUREDI_GUI_${name} TRUE)
endfunction()

# The libraries that link Qt Gui or Qt Widgets, directly or through other libraries; each one's
# ZUREDI_GUI_VIA_<library> names the link that brings them in.
function(zuredi_gui_libraries libraries out)
    set(gui)
    set(changed TRUE)
    while(changed)
        set(changed FALSE)
        foreach(lib IN LISTS libraries)
            if(lib IN_LIST gui)
                continue()
            endif()
            get_target_property(links ${lib} LINK_LIBRARIES)
            foreach(dep IN LISTS links)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
                if(dep MATCHES "^Qt5::(Gui|Widgets)$" OR dep IN_LIST gui)
                    list(APPEND gui ${lib})
                    set_property(GLOBAL PROPERTY ZUREDI_GUI_VIA_${lib} ${dep})
                    set(changed TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out} ${gui} PARENT_SCOPE)
endfunction()

# Stops the build when a library links one of higher rank, has no rank at all, or pulls in a
# GUI dependency below the widget kit without an entry saying why.
function(zuredi_check_layers)
    get_property(libraries GLOBAL PROPERTY ZUREDI_LIBRARIES)
    set(problems)
    zuredi_gui_libraries("${libraries}" gui)
    foreach(lib IN LISTS gui)
        get_property(rank GLOBAL PROPERTY ZUREDI_RANK_${lib})
        get_property(allowed GLOBAL PROPERTY ZUREDI_GUI_${lib})
        get_property(via GLOBAL PROPERTY ZUREDI_GUI_VIA_${lib})
        if(NOT rank STREQUAL "" AND rank LESS ZUREDI_GUI_RANK AND NOT allowed)
            list(APPEND problems "${lib} (rank ${rank}) pulls in Qt Gui or Qt Widgets through ${via}: keep them out, or give the reason in cmake/LayerRanks.cmake")
        endif()
    endforeach()
    foreach(lib IN LISTS libraries)
        get_property(rank GLOBAL PROPERTY ZUREDI_RANK_${lib})
        if(rank STREQUAL "")
            list(APPEND problems "${lib} has no rank: add it to cmake/LayerRanks.cmake")
            continue()
        endif()
        get_target_property(links ${lib} LINK_LIBRARIES)
        foreach(dep IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
            if(NOT dep MATCHES "^zuredi_" OR dep STREQUAL "zuredi_util")
                continue()
            endif()
            get_property(dep_rank GLOBAL PROPERTY ZUREDI_RANK_${dep})
            if(dep_rank STREQUAL "")
                list(APPEND problems "${dep} (linked by ${lib}) has no rank: add it to cmake/LayerRanks.cmake")
            elseif(dep_rank GREATER rank)
                list(APPEND problems "${lib} (rank ${rank}) links ${dep} of higher rank ${dep_rank}")
            endif()
        endforeach()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Layer order broken (ranks in cmake/LayerRanks.cmake):\n  ${text}")
    endif()
endfunction()
