# Installs the library, its header and a CMake package: a host's
# find_package(tolqTools) gives the target tolqTools::tolqTools.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOLQ_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tolqTools)

install(TARGETS tolqTools EXPORT tolqToolsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tolqToolsTargets
  NAMESPACE tolqTools::
  DESTINATION ${TOLQ_CMAKE_DIR})

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/tolqToolsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/tolqToolsConfig.cmake
  INSTALL_DESTINATION ${TOLQ_CMAKE_DIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/tolqToolsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/tolqToolsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/tolqToolsConfigVersion.cmake
  DESTINATION ${TOLQ_CMAKE_DIR})
