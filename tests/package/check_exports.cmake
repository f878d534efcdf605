# Fails unless every defined dynamic symbol of LIBRARY belongs to
# TOLQ::TOLQtools and the constructor, destructor and every operation are
# there. Run with: cmake -DLIBRARY=<.so> -DNM=<nm> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT NM)
  set(NM nm)
endif()
execute_process(
  COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY} (${rc}): ${err}")
endif()

# Brackets (as in [abi:cxx11]) would stop CMake splitting the list.
string(REPLACE "[" "<" out "${out}")
string(REPLACE "]" ">" out "${out}")
string(REPLACE ";" "," out "${out}")
string(REPLACE "\n" ";" lines "${out}")

set(names "")
set(strangers "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  list(APPEND names "${name}")
  if(name MATCHES "^TOLQ::TOLQtools::"
     OR name STREQUAL "typeinfo for TOLQ::TOLQtools"
     OR name STREQUAL "typeinfo name for TOLQ::TOLQtools"
     OR name STREQUAL "vtable for TOLQ::TOLQtools")
    continue()
  endif()
  list(APPEND strangers "${name}")
endforeach()

if(strangers)
  list(JOIN strangers "\n  " shown)
  message(FATAL_ERROR "exported symbols outside TOLQ::TOLQtools:\n  ${shown}")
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
message(STATUS "${count} exported symbols, all of TOLQ::TOLQtools")
