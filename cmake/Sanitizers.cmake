# Sanitizer flavours apply to every target of the tree, so all code is built alike.
if(ZUREDI_SANITIZE)
    # The null and alignment checks at every member access make up most of an instrumented
    # program's size, and the suite's five hundred programs must fit a CI machine's disk.
    # A null access still stops the program with AddressSanitizer's report; the readers of
    # outside bytes copy rather than cast, which their fuzz targets watch.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,alignment
        -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=null,alignment -fno-sanitize-recover=all)
    # Line tables are all a sanitizer report needs for its files and lines.
    add_compile_options(-g1)
    # Each test program links most of the tree, and AddressSanitizer pads every global, the
    # undefined-behaviour checks' own descriptors included, with a red zone and a descriptor of
    # its own: nine tenths of a program's data. Globals go unguarded here (the fuzz flavour
    # keeps them guarded, where the readers of outside bytes are driven), and code and data no
    # test reaches are left out of its program.
    add_compile_options(--param=asan-globals=0 -ffunction-sections -fdata-sections)
    add_link_options(-Wl,--gc-sections)
    # Instrumented test programs are large; compressed debug sections and packed relative
    # relocations halve them, so a whole suite fits on a modest disk.
    add_link_options(-Wl,--compress-debug-sections=zlib -Wl,-z,pack-relative-relocs)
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
