# Compiles with the Zig toolchain's clang for the target VELMORANT_ZIG_TARGET
# (set by the toolchain files that include this one), e.g.
# aarch64-macos.11.0. The zig program is VELMORANT_ZIG, from the environment
# or the cache, as scripts/build.js passes it. The compiler is a two-line
# wrapper in the build tree, since CMake takes a program, not "zig c++".
# The exact floating-point flags come from CMakeLists.txt, as for every
# other build; -fno-exceptions because nothing in the modules throws, so
# they need no C++ exception runtime.
if(NOT VELMORANT_ZIG)
  set(VELMORANT_ZIG "$ENV{VELMORANT_ZIG}")
endif()
if(NOT VELMORANT_ZIG)
  message(FATAL_ERROR "VELMORANT_ZIG must name the zig program (scripts/platforms/setup.sh fetches one)")
endif()
set(ENV{VELMORANT_ZIG} "${VELMORANT_ZIG}")
set(zig_wrapper "${CMAKE_BINARY_DIR}/zig-c++-${VELMORANT_ZIG_TARGET}")
file(WRITE "${zig_wrapper}" "#!/bin/sh\nexec \"${VELMORANT_ZIG}\" c++ -target ${VELMORANT_ZIG_TARGET} \"$@\"\n")
file(CHMOD "${zig_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CXX_COMPILER "${zig_wrapper}")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORANT_ZIG VELMORANT_ZIG_TARGET)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
