# darwin-x64 modules, cross-compiled with Zig's clang and linked with
# Debian's ld64.lld (node scripts/build.js darwin-x64).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORANT_MACOS_ARCH x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/macos.cmake")
