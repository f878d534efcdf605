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
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/class_exports.cmake)
tolq_check_class_exports("${names}")
