# Finds the Debian packages the project builds against (see scripts/install-deps.sh).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)
# The window's X11 side (its true size, X errors logged): the headers and library SDL itself uses.
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)

# stb ships headers (and a small library) under /usr/include/stb.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(vrik_stb INTERFACE)
target_include_directories(vrik_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Only the tests use Boost (an independent CRC) and OpenSSL (the local HTTPS server); the game
# reaches TLS through libcurl alone.
if(VRIK_BUILD_TESTS)
    find_package(OpenSSL REQUIRED)
    find_package(Boost REQUIRED)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(VRIK_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
