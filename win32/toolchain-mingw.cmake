# What the two mingw-w64 cross builds share; each toolchain file names its target and its Wine
# loader, then includes this.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model: doctest needs std::mutex, which the win32 model of GCC 12 lacks.
set(CMAKE_C_COMPILER ${STOPWATCH_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STOPWATCH_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${STOPWATCH_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${STOPWATCH_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# CTest runs the programs it builds through Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${STOPWATCH_WINE})
# Every program stands alone: no libstdc++, libgcc or winpthread DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
