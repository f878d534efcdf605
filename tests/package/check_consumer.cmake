# Installs the project into WORK_DIR/prefix, then configures, builds and
# runs the host in SOURCE_DIR against that prefix alone. A cross build passes
# its TOOLCHAIN file and the EMULATOR that runs its programs.
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    --config ${CONFIG})
if(NOT EXISTS ${prefix}/include/TOLQtools.h)
  message(FATAL_ERROR "TOLQtools.h is not installed in ${prefix}/include")
endif()

set(cross "")
if(TOOLCHAIN)
  # The toolchain looks for packages under its find roots alone.
  set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix})
endif()

# Only the temporary prefix may supply the package: no registry, no system
# copy left over from an earlier install.
run("configuring the host" ${CMAKE_COMMAND}
    -S ${SOURCE_DIR} -B ${host_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG}
    -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
    ${cross})
file(STRINGS ${host_build}/CMakeCache.txt found REGEX "^tolqTools_DIR:")
string(FIND "${found}" "${prefix}/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the host found the package elsewhere: ${found}")
endif()

run("building the host" ${CMAKE_COMMAND} --build ${host_build}
    --config ${CONFIG})

find_program(host NAMES tolq_consumer tolq_consumer.exe
             PATHS ${host_build} ${host_build}/${CONFIG}
             NO_DEFAULT_PATH REQUIRED)
if(host MATCHES "[.]exe$")
  # A Windows host finds its DLLs beside it: the library and the compiler's
  # runtime, as installed in bin/.
  get_filename_component(host_dir ${host} DIRECTORY)
  file(GLOB dlls ${prefix}/bin/*.dll)
  file(COPY ${dlls} DESTINATION ${host_dir})
endif()
run("running the host" ${EMULATOR} ${host})
