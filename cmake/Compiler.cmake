# Language, arithmetic and warnings: the same for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The build type of the sanitizer presets: assertions on, and quick both to compile and to run.
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS")

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

add_compile_options(
    # Every machine of a render farm must round alike: SSE2 single precision, no fused multiply-add.
    -msse2 -mfpmath=sse -ffp-contract=off
    # Neither changes a value; both let loops with comparisons and square roots be vectorised.
    -fno-trapping-math -fno-math-errno
    -ffunction-sections -fdata-sections
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    # Designated initialisers leave fields out on purpose; wide vectors never cross a library's boundary.
    -Wno-missing-field-initializers -Wno-psabi
    # A "unique" symbol would pin a plug-in in memory for good.
    $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>
    # GCC 12 raises this one on every "text" + std::string.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit Windows aligns the stack to 4 bytes only, and a host built by another compiler may call `main` on such a
    # stack, as the system calls a thread, a window procedure or what the loader runs as a thread ends. So every
    # function that needs more aligns it itself, wherever it is entered from: one rule, and no entry to forget.
    add_compile_options(-mincoming-stack-boundary=2)
elseif(MINGW)
    # GCC cannot align a 64-bit Windows frame to 32 bytes, yet some builds of it spill AVX registers as if it had.
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()

if(QV_SANITIZE)
    add_compile_options(-fsanitize=${QV_SANITIZE} -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QV_SANITIZE})
endif()
