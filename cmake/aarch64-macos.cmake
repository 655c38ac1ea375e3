# darwin-arm64 modules, cross-compiled with Zig's clang and linked with
# Debian's ld64.lld, which signs them ad hoc as arm64 macOS requires
# (node scripts/build.js darwin-arm64).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(VELMORANT_MACOS_ARCH arm64)
include("${CMAKE_CURRENT_LIST_DIR}/macos.cmake")
