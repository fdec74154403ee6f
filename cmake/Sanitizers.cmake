# Sanitizer flavours apply to every target of the tree, so all code is built alike.
if(ZUREDI_SANITIZE)
    # Every check, the null and alignment ones and the guards of globals included; the first
    # report stops the program.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    # Line tables are all a sanitizer report needs for its files and lines.
    add_compile_options(-g1)
    # Compressed debug sections and packed relative relocations halve instrumented objects.
    add_compile_options(-gz=zlib)
    add_link_options(-Wl,--compress-debug-sections=zlib)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # One copy of the sanitizer runtime for all six hundred test programs, not one each.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
            OUTPUT_VARIABLE zuredi_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(zuredi_asan_runtime_dir ${zuredi_asan_runtime} DIRECTORY)
        add_link_options(-shared-libsan -Wl,-rpath,${zuredi_asan_runtime_dir})
        # lld links a test program in a fifth of ld.bfd's time. Debian's lld packs relative
        # relocations without the version mark glibc asks for, so only the shared libraries,
        # linked by ld.bfd, have them packed.
        string(APPEND CMAKE_EXE_LINKER_FLAGS " -fuse-ld=lld")
        string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,pack-relative-relocs")
    else()
        add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
endif()
if(ZUREDI_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(ZUREDI_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZUREDI_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    # A fuzz run stops at the first undefined behaviour, as the sanitizer build's tests do.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
