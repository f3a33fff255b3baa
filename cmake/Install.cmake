# Installing numrt for embedders:
#   lib/libnumrt.so.<major>[.<minor>.<patch>]  the library (SONAME libnumrt.so.<major>)
#   lib/libnumrt.so                            the link-time name (Development)
#   include/numrt/numrt.h                      the binary interface, C11 and C++
#   lib/libnumrt_reference_host.a              a ready host for tests (C++20)
#   include/numrt/reference_host.h, host_array.h
#   lib/cmake/numrt/                           find_package(numrt CONFIG)
#   lib/pkgconfig/numrt.pc                     pkg-config
#
# Imported targets of the package:
#   numrt::numrt           the shared library, for hosts that link it
#   numrt::headers         the public header only, for hosts that dlopen it
#   numrt::reference_host  the reference host (links as C++20)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NUMRT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/numrt CACHE STRING
    "Where the CMake package files of numrt are installed, relative to the prefix")
set(NUMRT_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE STRING
    "Where numrt.pc is installed, relative to the prefix")

# The header-only interface: a host that loads the library at run time needs
# nothing else to build.
add_library(numrt_headers INTERFACE)
add_library(numrt::headers ALIAS numrt_headers)
target_include_directories(numrt_headers INTERFACE
                           $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(numrt_headers PROPERTIES EXPORT_NAME headers)
add_library(numrt::numrt ALIAS numrt)

# The reference host is a static C++ library; its header needs C++20.
set_target_properties(numrt_host PROPERTIES EXPORT_NAME reference_host
                                            OUTPUT_NAME numrt_reference_host)
target_compile_features(numrt_host INTERFACE cxx_std_20)
add_library(numrt::reference_host ALIAS numrt_host)

install(TARGETS numrt EXPORT numrtTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
                NAMELINK_COMPONENT Development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS numrt_headers numrt_host EXPORT numrtTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/numrt/numrt.h
              ${PROJECT_SOURCE_DIR}/host/numrt/reference_host.h
              ${PROJECT_SOURCE_DIR}/host/numrt/host_array.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/numrt COMPONENT Development)

install(EXPORT numrtTargets NAMESPACE numrt:: DESTINATION ${NUMRT_INSTALL_CMAKEDIR}
        COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/numrtConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/numrtConfig.cmake
                              INSTALL_DESTINATION ${NUMRT_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
# The binary interface is bound to the major version (the SONAME).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/numrtConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/numrtConfig.cmake
              ${PROJECT_BINARY_DIR}/numrtConfigVersion.cmake
        DESTINATION ${NUMRT_INSTALL_CMAKEDIR} COMPONENT Development)

# numrt.pc finds its prefix from its own place, so the installed tree can be
# moved (or installed with cmake --install --prefix) and still be found.
if(IS_ABSOLUTE "${NUMRT_INSTALL_PKGCONFIGDIR}")
  set(NUMRT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH NUMRT_PC_UP "/prefix/${NUMRT_INSTALL_PKGCONFIGDIR}" "/prefix")
  string(REGEX REPLACE "/$" "" NUMRT_PC_UP "${NUMRT_PC_UP}")
  set(NUMRT_PC_PREFIX "\${pcfiledir}/${NUMRT_PC_UP}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(NUMRT_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(NUMRT_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
set(NUMRT_PC_LIBRARY_FILE
    ${CMAKE_SHARED_LIBRARY_PREFIX}numrt${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION_MAJOR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/numrt.pc.in ${PROJECT_BINARY_DIR}/numrt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/numrt.pc DESTINATION ${NUMRT_INSTALL_PKGCONFIGDIR}
        COMPONENT Development)
