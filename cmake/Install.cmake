# SPDX-License-Identifier: MIT
# cmake --install puts the header, the library, the two programs (when they
# are built) and two package descriptions in place, so that CMake projects
# can write
#   find_package(FilaPrioridadeHeap CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE FilaPrioridadeHeap::FilaPrioridadeHeap)
# and any other build can use pkg-config --cflags --libs FilaPrioridadeHeap.
# Only an install needs the standard folders, so only it defines them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FILAPRIO_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FilaPrioridadeHeap)

install(TARGETS FilaPrioridadeHeap EXPORT FilaPrioridadeHeapTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(FILAPRIO_PROGRAMAS)
  install(TARGETS fila_demo fila_triagem RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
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

# pkg-config. The prefix is found from the .pc file's own place, so an
# install moved or made with --prefix still points at itself. A C program
# linking the static library also needs the C++ runtime that the module uses:
# what the C++ compiler links by itself, less the C library and the compiler's
# own support libraries, which any C compiler links too.
file(RELATIVE_PATH FILAPRIO_PC_PARA_PREFIXO /raiz/${CMAKE_INSTALL_LIBDIR}/pkgconfig /raiz)
string(REGEX REPLACE "/$" "" FILAPRIO_PC_PARA_PREFIXO "${FILAPRIO_PC_PARA_PREFIXO}")
set(FILAPRIO_PC_LIBS_PRIVATE "")
foreach(biblioteca IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT biblioteca MATCHES "^(c|gcc.*)$")
    string(APPEND FILAPRIO_PC_LIBS_PRIVATE " -l${biblioteca}")
  endif()
endforeach()
string(STRIP "${FILAPRIO_PC_LIBS_PRIVATE}" FILAPRIO_PC_LIBS_PRIVATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/FilaPrioridadeHeap.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeap.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FilaPrioridadeHeap.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
