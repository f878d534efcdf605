# Fails unless every name in the export table of the Windows DLL LIBRARY
# belongs to TOLQ::TOLQtools and the constructor, destructor and every
# operation are there. Run with:
#   cmake -DLIBRARY=<.dll> -DOBJDUMP=<objdump> [-DCXXFILT=<c++filt>]
#         -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${OBJDUMP} -p ${LIBRARY}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY} (${rc}): ${err}")
endif()

# The names of the "[Ordinal/Name Pointer] Table": lines "\t[   n] <name>".
string(FIND "${out}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} has no export table")
endif()
string(SUBSTRING "${out}" ${at} -1 out)
string(REPLACE ";" "," out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(POP_FRONT lines)
set(mangled "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    break()
  endif()
  list(APPEND mangled "${CMAKE_MATCH_1}")
endforeach()

# Demangled, in the order of the table. Export names carry no leading
# underscore, which c++filt for i686 Windows would otherwise strip.
if(NOT CXXFILT)
  set(CXXFILT c++filt)
endif()
set(names "")
if(mangled)
  execute_process(
    COMMAND ${CXXFILT} --no-strip-underscore ${mangled}
    OUTPUT_VARIABLE text
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed (${rc})")
  endif()
  string(STRIP "${text}" text)
  # Brackets (as in [abi:cxx11]) would stop CMake splitting the list.
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" names "${text}")
endif()

set(strangers "")
foreach(name IN LISTS names)
  if(name MATCHES "^TOLQ::TOLQtools::"
     OR name STREQUAL "typeinfo for TOLQ::TOLQtools"
     OR name STREQUAL "typeinfo name for TOLQ::TOLQtools"
     OR name STREQUAL "vtable for TOLQ::TOLQtools")
    continue()
  endif()
  list(APPEND strangers "${name}")
endforeach()

list(JOIN names "\n  " shown)
message(STATUS "exports of ${LIBRARY}:\n  ${shown}")
if(strangers)
  list(JOIN strangers "\n  " shown)
  message(FATAL_ERROR "exported names outside TOLQ::TOLQtools:\n  ${shown}")
endif()

foreach(member IN ITEMS
    "TOLQtools(int, int, int, int, int, int)" "~TOLQtools()"
    "gauss1D(" "gauss1Dnorm(" "gauss2D(" "gauss2Dnorm(" "gauss2Dridge("
    "gauss3D(" "gauss3Dnorm(" "sigmoid(" "shiftdim(")
  set(found FALSE)
  foreach(name IN LISTS names)
    string(FIND "${name}" "TOLQ::TOLQtools::${member}" at)
    if(at EQUAL 0)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "TOLQ::TOLQtools::${member} is not exported")
  endif()
endforeach()
if(NOT "vtable for TOLQ::TOLQtools" IN_LIST names)
  message(FATAL_ERROR "the vtable of TOLQ::TOLQtools is not exported")
endif()

list(LENGTH names count)
message(STATUS "${count} exported names, all of TOLQ::TOLQtools")
