# Every header compiled on its own, without a precompiled header: a header that uses what only
# another header or the precompiled one brings in fails the build here, not in the fuzz flavour
# (which has no precompiled header) or in a user's include order. Each header is one small
# translation unit, `#include "<path>"` and nothing else, compiled with its target's include
# folders and definitions and all of the project's Qt modules (a util/ header for readers that
# link Qt Gui themselves may include Qt Gui). The objects are never linked.

function(zuredi_header_check_targets dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        zuredi_header_check_targets(${child} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# zuredi_check_headers(<folder>...): the headers of the targets made under each folder.
function(zuredi_check_headers)
    set(qt_modules)
    foreach(module Core Gui Widgets OpenGL Network Sql Xml XmlPatterns Concurrent Test DBus)
        if(TARGET Qt5::${module})
            list(APPEND qt_modules Qt5::${module})
        endif()
    endforeach()
    set(checked)
    foreach(dir IN LISTS ARGN)
        if(NOT EXISTS ${dir})
            continue()
        endif()
        zuredi_header_check_targets(${dir} targets)
        foreach(target IN LISTS targets)
            get_target_property(source_dir ${target} SOURCE_DIR)
            get_target_property(sources ${target} SOURCES)
            set(units)
            foreach(source IN LISTS sources)
                if(NOT source MATCHES "\\.h$")
                    continue()
                endif()
                get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
                string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" in_tree)
                if(NOT in_tree EQUAL 0 OR path IN_LIST checked OR NOT EXISTS ${path})
                    continue()
                endif()
                list(APPEND checked ${path})
                file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
                string(REGEX REPLACE "\\.h$" ".cpp" unit ${CMAKE_BINARY_DIR}/header-check/${relative})
                # Written only when new, so that a configure run rebuilds none of them.
                if(NOT EXISTS ${unit})
                    file(WRITE ${unit} "#include \"${relative}\"\n")
                endif()
                list(APPEND units ${unit})
            endforeach()
            if(NOT units)
                continue()
            endif()
            set(check ${target}_header_check)
            add_library(${check} OBJECT ${units})
            # The target's usage requirements (include folders, definitions) without linking it.
            # The tree's own folders too: a header-only helper of tests/support may lean on
            # libraries its test programs link.
            target_include_directories(${check} PRIVATE ${CMAKE_SOURCE_DIR} ${ZUREDI_SOURCE_ROOT}
                ${CMAKE_BINARY_DIR}/generated $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
            target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
            target_link_libraries(${check} PRIVATE ${qt_modules})
            # Generated headers (logging, moc, Remote Objects) come with the target's own build.
            add_dependencies(${check} ${target})
            # Nothing is run from these objects: no instrumentation, no debug lines.
            set_property(TARGET ${check} PROPERTY COMPILE_OPTIONS -g0 -Wall -Wextra -Wno-unused-parameter)
        endforeach()
    endforeach()
endfunction()
