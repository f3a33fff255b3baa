# The consumer test: install the build tree (BUILD_DIR) to a temporary
# prefix, check what landed there, then build the example as an embedder
# would, in a project of its own (CONSUMER_SOURCE) that finds numrt with
# find_package, and once more with only the flags pkg-config gives; run the
# programs and check their output.
include(${CHECKS})

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# 1. Install.
set(config_args "")
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})

# 2. The installed tree.
file(GLOB_RECURSE config_files ${prefix}/*/numrtConfig.cmake)
file(GLOB_RECURSE pc_files ${prefix}/*/numrt.pc)
file(GLOB_RECURSE libraries ${prefix}/*/libnumrt.so.${VERSION})
file(GLOB_RECURSE host_archives ${prefix}/*/libnumrt_reference_host.a)
foreach(list config_files pc_files libraries host_archives)
  list(LENGTH ${list} n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one ${list} under ${prefix}, found: ${${list}}")
  endif()
endforeach()
foreach(header numrt/numrt.h numrt/reference_host.h)
  if(NOT EXISTS ${prefix}/include/${header})
    message(FATAL_ERROR "${header} is not installed")
  endif()
endforeach()
get_filename_component(libdir ${libraries} DIRECTORY)
string(REGEX MATCH "^[0-9]+" major ${VERSION})
foreach(link libnumrt.so libnumrt.so.${major})
  if(NOT IS_SYMLINK ${libdir}/${link})
    message(FATAL_ERROR "${libdir}/${link} is not a link to the library")
  endif()
endforeach()
if(OBJDUMP)
  run("objdump" ${OBJDUMP} -p ${libraries})
  if(NOT run_output MATCHES "SONAME +libnumrt\\.so\\.${major}\n")
    message(FATAL_ERROR "libnumrt.so.${VERSION} has no SONAME libnumrt.so.${major}:\n${run_output}")
  endif()
endif()

# 3. The consumer project, with find_package.
set(consumer ${WORK_DIR}/consumer-build)
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer}
    -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${SANITIZER_FLAGS}" "-DCMAKE_CXX_FLAGS=${SANITIZER_FLAGS}"
    -DNUMRT_C_HOST_SOURCE=${HOST_SOURCE})
run("building the consumer" ${CMAKE_COMMAND} --build ${consumer})

execute_process(COMMAND ${consumer}/c_host OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
numrt_check_host_output("C host found with find_package" "${output}${errors}" "${result}")
if(NOT output MATCHES "loaded ${libdir}/libnumrt\\.so\\.${major}\n")
  message(FATAL_ERROR "the C host did not load the installed library:\n${output}")
endif()

execute_process(COMMAND ${consumer}/linked_host OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
set(expected "convert: 3 -> 3\ndate: 36526.5 -> 2000-01-01 12:00:00\n"
             "reference host: 0 errors, 0 faults, 0 objects, 0 blocks alive\n")
string(CONCAT expected ${expected})
if(NOT result EQUAL 0 OR NOT "${output}" STREQUAL "${expected}")
  message(FATAL_ERROR "linked host (${result}):\n${output}${errors}\nexpected:\n${expected}")
endif()
message(STATUS "linked host: as expected")

# 4. pkg-config: compile the C host with nothing but its flags, load the
# library it names.
if(NOT PKG_CONFIG)
  message(STATUS "pkg-config not found: numrt.pc checked only for being installed")
  return()
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} ${libdir}/pkgconfig)
run("pkg-config --cflags" ${PKG_CONFIG} --cflags numrt)
string(STRIP "${run_output}" cflags)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
run("pkg-config --variable=library" ${PKG_CONFIG} --variable=library numrt)
string(STRIP "${run_output}" library)
run("pkg-config --modversion" ${PKG_CONFIG} --modversion numrt)
string(STRIP "${run_output}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "numrt.pc says version ${modversion}, not ${VERSION}")
endif()
run("pkg-config --libs" ${PKG_CONFIG} --libs numrt)
if(NOT run_output MATCHES "-lnumrt")
  message(FATAL_ERROR "numrt.pc gives no -lnumrt: ${run_output}")
endif()
set(dl "")
if(DL_LIBS)
  set(dl -l${DL_LIBS})
endif()
separate_arguments(sanitize UNIX_COMMAND "${SANITIZER_FLAGS}")
run("compiling the C host with pkg-config flags" ${C_COMPILER} -std=c11 -Wall -Wextra -pedantic
    -Werror ${sanitize} ${cflags} ${HOST_SOURCE} -o ${WORK_DIR}/c_host_pkg_config ${dl})
execute_process(COMMAND ${WORK_DIR}/c_host_pkg_config ${library} OUTPUT_VARIABLE output
                ERROR_VARIABLE errors RESULT_VARIABLE result)
numrt_check_host_output("C host built with pkg-config" "${output}${errors}" "${result}")
