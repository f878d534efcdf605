# tolq_check_class_exports(<names>): fails unless every demangled name in the
# list <names> belongs to TOLQ::TOLQtools and the constructor, destructor,
# every operation and the vtable are among them. Shared by the checks of the
# shared library (nm) and of the Windows DLL (objdump).
function(tolq_check_class_exports names)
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
endfunction()
