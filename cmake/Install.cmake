# cmake --install puts the header, the library and a package configuration
# in place, so that other projects can write
#   find_package(FilaPrioridadeHeap CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE FilaPrioridadeHeap::FilaPrioridadeHeap)
include(CMakePackageConfigHelpers)

set(FILAPRIO_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FilaPrioridadeHeap)

install(TARGETS FilaPrioridadeHeap EXPORT FilaPrioridadeHeapTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS fila_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT FilaPrioridadeHeapTargets
  NAMESPACE FilaPrioridadeHeap::
  DESTINATION ${FILAPRIO_CONFIG_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/FilaPrioridadeHeapConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeapConfig.cmake
  INSTALL_DESTINATION ${FILAPRIO_CONFIG_DIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeapConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeapConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeapConfigVersion.cmake
  DESTINATION ${FILAPRIO_CONFIG_DIR})
