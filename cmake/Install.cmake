# cmake --install: the four libraries, their public headers in the source layout under
# include/DeDUV (so "#include "cad/control/DeDUV.h"" works unchanged in a host), and the
# CMake package DeDUV with imported targets DeDUV::dduv_toolkit, DeDUV::dduv,
# DeDUV::dduv_widgets and DeDUV::dduv_strsedit.
include(CMakePackageConfigHelpers)

set(DDUV_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DeDUV)

install(TARGETS dduv_toolkit dduv dduv_widgets dduv_strsedit
  EXPORT DeDUVTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/DeDUV)

# Headers only; private ones (*_p.h) are machinery of the libraries' own sources.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/toolkit ${PROJECT_SOURCE_DIR}/cad ${PROJECT_SOURCE_DIR}/StrsEdit
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/DeDUV
  FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)

install(EXPORT DeDUVTargets
  NAMESPACE DeDUV::
  FILE DeDUVTargets.cmake
  DESTINATION ${DDUV_CONFIG_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DeDUVConfig.cmake.in
  ${PROJECT_BINARY_DIR}/DeDUVConfig.cmake
  INSTALL_DESTINATION ${DDUV_CONFIG_DIR})
# 0.x releases are not compatible with each other; from 1.0 on, the major version decides.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DeDUVConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DeDUVConfig.cmake ${PROJECT_BINARY_DIR}/DeDUVConfigVersion.cmake
  DESTINATION ${DDUV_CONFIG_DIR})
