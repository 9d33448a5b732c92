# Cross build of the Windows edition with mingw-w64 for x86_64, run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(STOPWATCH_TARGET x86_64-w64-mingw32)
set(STOPWATCH_WINE /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
