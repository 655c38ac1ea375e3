# The darwin modules' Linux twin: the same Zig clang and flags, targeting
# this machine (linux-x64, glibc 2.31), so that the modules no machine here
# can run are compiled by a compiler whose output passes the whole test
# suite here (node scripts/build.js zig-linux).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORANT_ZIG_TARGET x86_64-linux-gnu.2.31)
include("${CMAKE_CURRENT_LIST_DIR}/zig.cmake")
