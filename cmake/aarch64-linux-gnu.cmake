# Cross-compiles for 64-bit ARM Linux (glibc) with Debian's cross compiler,
# package g++-aarch64-linux-gnu:
#   node scripts/build.js arm64
# The project's exact floating-point flags (-ffp-contract=off above all: GCC
# fuses multiply-adds by default on AArch64) come from CMakeLists.txt, as for
# every other build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELMORANT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER ${VELMORANT_CROSS_TRIPLE}-g++)
set(CMAKE_C_COMPILER ${VELMORANT_CROSS_TRIPLE}-gcc)

# Libraries and headers come from the target's tree only; programs (the
# build tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORANT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
