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

list(JOIN names "\n  " shown)
message(STATUS "exports of ${LIBRARY}:\n  ${shown}")

include(${CMAKE_CURRENT_LIST_DIR}/class_exports.cmake)
tolq_check_class_exports("${names}")
