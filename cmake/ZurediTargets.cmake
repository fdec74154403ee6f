# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# Every domain folder under src/ is one static library named after its path
# (src/util/mem -> zuredi_util_mem). Libraries name their dependencies explicitly,
# so the graph stays one-way and test executables link only what they use.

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

# Precompiled Qt headers, built once and reused by every C++ target.
function(zuredi_use_pch target)
    if(NOT ZUREDI_FUZZ)
        target_precompile_headers(${target} REUSE_FROM zuredi_pch)
    endif()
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
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PUBLIC ${ZUREDI_SOURCE_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    zuredi_use_pch(${name})
endfunction()

# zuredi_add_test(<name> SOURCES files... [LIBS targets...] [FIXTURES names...] [TIMEOUT seconds])
# One Qt Test executable, registered with CTest.
function(zuredi_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    zuredi_use_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${ZUREDI_TEST_ENVIRONMENT}")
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
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    zuredi_use_pch(${name})
endfunction()

# zuredi_add_fuzzer(<name> SOURCES files... [LIBS targets...])
function(zuredi_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

set(ZUREDI_FIXTURE_ROOT ${CMAKE_BINARY_DIR}/fixtures)
set(ZUREDI_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "ZUREDI_TEST_FIXTURES=${ZUREDI_FIXTURE_ROOT}"
    "ZUREDI_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}/tests"
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${ZUREDI_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
