# 32-bit Windows with Debian's MinGW-w64 cross compilers
# (g++-mingw-w64-i686). SSSE3 is the baseline: Highway compiles its SSSE3
# target alone and dispatches statically, so no Highway library is needed.
# SSE arithmetic, so that every double operation is rounded to 64 bits (the
# x87 unit would keep 80-bit intermediates). Test programs run under Wine
# when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The compilers of the posix thread model: GoogleTest on Windows needs
# std::mutex, which GCC 12 has only with that model (the library itself
# starts no threads). Its runtime adds libwinpthread-1.dll.
set(TOLQ_MINGW_TRIPLE i686-w64-mingw32)
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER ${TOLQ_MINGW_TRIPLE}-gcc-posix)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${TOLQ_MINGW_TRIPLE}-g++-posix)
endif()
if(NOT CMAKE_RC_COMPILER)
  set(CMAKE_RC_COMPILER ${TOLQ_MINGW_TRIPLE}-windres)
endif()
set(CMAKE_C_FLAGS_INIT "-mssse3 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-mssse3 -mfpmath=sse")

# Libraries and packages of the target only (under the find roots, to which
# -DCMAKE_FIND_ROOT_PATH=<prefix> adds); programs of the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TOLQ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TOLQ_WINE wine)
  if(TOLQ_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLQ_WINE})
  endif()
endif()
