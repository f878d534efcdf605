# Windows builds (MinGW-w64 or MSVC): Highway from its headers alone and, with
# MinGW-w64, the GCC runtime DLLs beside the programs.

# HWY_COMPILE_ONLY_STATIC compiles one SIMD target, the compiler's baseline
# (SSSE3 with cmake/toolchains/mingw-i686.cmake), and HWY_DYNAMIC_DISPATCH
# then calls it directly: the DLL needs no Highway library. The headers are
# looked for on the build machine too, as a cross build finds none for the
# target.
find_path(TOLQ_HWY_INCLUDE_DIR hwy/highway.h NO_CMAKE_FIND_ROOT_PATH
  DOC "Directory holding Highway's headers (hwy/highway.h)")
if(NOT TOLQ_HWY_INCLUDE_DIR)
  message(FATAL_ERROR "Highway's headers not found: set TOLQ_HWY_INCLUDE_DIR")
endif()
# A copy of those headers alone: their directory may hold the build machine's
# C library headers as well (/usr/include), which must not reach the target.
set(TOLQ_HWY_HEADERS ${PROJECT_BINARY_DIR}/hwy-include)
file(COPY ${TOLQ_HWY_INCLUDE_DIR}/hwy DESTINATION ${TOLQ_HWY_HEADERS}
  FILES_MATCHING PATTERN "*.h" PATTERN contrib EXCLUDE PATTERN tests EXCLUDE)
add_library(tolq_hwy_headers INTERFACE)
target_include_directories(tolq_hwy_headers SYSTEM INTERFACE
  $<BUILD_INTERFACE:${TOLQ_HWY_HEADERS}>)
target_compile_definitions(tolq_hwy_headers INTERFACE HWY_COMPILE_ONLY_STATIC)
if(MSVC)
  # MSVC announces no SSSE3 of its own (x86 builds use SSE2 by default).
  target_compile_definitions(tolq_hwy_headers INTERFACE HWY_WANT_SSSE3)
endif()
add_library(hwy::hwy ALIAS tolq_hwy_headers)

if(MINGW)
  # Windows looks for a program's DLLs beside it: the library, the programs
  # and the GCC runtime all go to bin/.
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

  # The library and its hosts share the GCC runtime DLLs: an exception thrown
  # inside the DLL unwinds through the host's frames only when both use the
  # same unwinder. They are copied to bin/ and installed with the library.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v
    ERROR_VARIABLE tolq_cxx_version OUTPUT_QUIET)
  set(tolq_runtime_names libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libstdc++-6.dll)
  if(tolq_cxx_version MATCHES "Thread model: posix")
    list(APPEND tolq_runtime_names libwinpthread-1.dll)
  endif()
  set(TOLQ_MINGW_RUNTIME "")
  foreach(name IN LISTS tolq_runtime_names)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      get_filename_component(path "${path}" REALPATH)
      list(APPEND TOLQ_MINGW_RUNTIME "${path}")
    endif()
  endforeach()
  file(COPY ${TOLQ_MINGW_RUNTIME} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  include(GNUInstallDirs)
  install(FILES ${TOLQ_MINGW_RUNTIME} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
