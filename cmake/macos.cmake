# What both macOS targets share: the oldest macOS the modules run on, the
# compiler (cmake/zig.cmake) and the linker. CMakeLists.txt links the
# modules with VELMORANT_MACOS_LINKER directly, as MH_BUNDLE files against
# Zig's libSystem stub, with the C++ runtime archives VELMORANT_MACOS_RUNTIME
# (Zig's own, listed by scripts/build.js). The oldest macOS, VELMORANT_MACOS_MIN,
# comes from scripts/build.js (scripts/platforms/toolchains.json).
if(NOT VELMORANT_MACOS_MIN)
  message(FATAL_ERROR "VELMORANT_MACOS_MIN is not set: build the macOS variants with scripts/build.js")
endif()
if(VELMORANT_MACOS_ARCH STREQUAL "arm64")
  set(VELMORANT_ZIG_TARGET aarch64-macos.${VELMORANT_MACOS_MIN})
else()
  set(VELMORANT_ZIG_TARGET x86_64-macos.${VELMORANT_MACOS_MIN})
endif()
set(CMAKE_OSX_ARCHITECTURES "")
set(CMAKE_OSX_DEPLOYMENT_TARGET "")
set(CMAKE_OSX_SYSROOT "/")
include("${CMAKE_CURRENT_LIST_DIR}/zig.cmake")
find_program(VELMORANT_MACOS_LINKER NAMES ld64.lld ld64.lld-16 ld64.lld-15 ld64.lld-14 REQUIRED)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORANT_MACOS_ARCH VELMORANT_MACOS_RUNTIME VELMORANT_MACOS_MIN)
