# Cross build of the Windows edition with mingw-w64 for i686, run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STOPWATCH_TARGET i686-w64-mingw32)
set(STOPWATCH_WINE /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
