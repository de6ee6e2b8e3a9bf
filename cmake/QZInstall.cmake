# cmake --install: the library, its public headers, a CMake package
# (find_package(QZTradeAPI) gives the imported target QZTradeAPI::QZTradeAPI)
# and a pkg-config file (QZTradeAPI.pc). On Windows the DLL goes to bin/, its
# import library QZTradeAPI.lib to lib/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QZ_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QZTradeAPI)

# The headers go into a folder of their own; programs include them by their
# plain names ("QZTradeApi.h").
target_include_directories(QZTradeAPI INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/QZTradeAPI>)
if(WIN32)
  # A program that includes the headers imports the interface from the DLL.
  set_property(TARGET QZTradeAPI APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
               $<INSTALL_INTERFACE:QZ_API_IMPORT>)
  set(QZ_PC_CFLAGS " -DQZ_API_IMPORT")
else()
  set(QZ_PC_CFLAGS "")
endif()

install(TARGETS QZTradeAPI EXPORT QZTradeAPITargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QZTradeAPI
  FILES_MATCHING PATTERN "*.h")
install(EXPORT QZTradeAPITargets NAMESPACE QZTradeAPI:: DESTINATION ${QZ_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QZTradeAPIConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QZTradeAPIConfig.cmake INSTALL_DESTINATION ${QZ_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QZTradeAPIConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QZTradeAPIConfig.cmake ${CMAKE_BINARY_DIR}/QZTradeAPIConfigVersion.cmake
  DESTINATION ${QZ_INSTALL_CMAKEDIR})

# The pkg-config file finds the installed tree relative to itself, so that a
# tree installed with --prefix or DESTDIR anywhere still works.
file(RELATIVE_PATH QZ_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/QZTradeAPI.pc.in ${CMAKE_BINARY_DIR}/QZTradeAPI.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/QZTradeAPI.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
