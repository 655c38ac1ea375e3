# Cross-compiles the win32-x64 modules with Debian's mingw-w64 (package
# mingw-w64, GCC with POSIX threads):
#   node scripts/build.js win32
# The modules import the Node-API functions from the host executable through
# a delay-load import library made here from node-api-headers' node_api.def
# (CMakeLists.txt), so that they load in a host of any name. The exact
# floating-point flags come from CMakeLists.txt, as for every other build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VELMORANT_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${VELMORANT_CROSS_TRIPLE}-g++-posix)
set(CMAKE_C_COMPILER ${VELMORANT_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${VELMORANT_CROSS_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${VELMORANT_CROSS_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORANT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
