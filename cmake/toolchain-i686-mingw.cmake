# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
# The -posix variant: GoogleTest needs std::mutex, which the -win32 variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KB_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KB_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KB_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KB_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
