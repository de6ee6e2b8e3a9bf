# What the build does differently per target platform. The sources test for
# the platform only inside runtime/platform/ (and its table of file-name
# endings); the build's counterpart is this file.
#
#   QZ_PLATFORM_HALF   the folder of runtime/platform/ built for the target
#   QZ_PLATFORM_LIBS   system libraries the platform layer links

if(WIN32)
  set(QZ_PLATFORM_HALF windows)
  set(QZ_PLATFORM_OTHER_HALF posix)
  # Winsock 2 and the system's random generator; the IP helper library is
  # loaded at run time.
  set(QZ_PLATFORM_LIBS ws2_32 bcrypt)
  # Windows 7 and later.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
  # Every program and the DLL carry the compiler's runtime (libstdc++,
  # libgcc, winpthread) inside: the DLL needs nothing beside it but the
  # system's own libraries.
  add_link_options(-static)
  # DLLs and programs side by side, as they are installed, so that a
  # program finds the DLL it was linked against.
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # The name the overview gives: QZTradeAPI.dll (no "lib"), import library
  # QZTradeAPI.lib.
  set(QZ_LIBRARY_PREFIX "")
else()
  set(QZ_PLATFORM_HALF posix)
  set(QZ_PLATFORM_OTHER_HALF windows)
  set(QZ_PLATFORM_LIBS ${CMAKE_DL_LIBS})
endif()

# The record layouts hold on 64-bit targets and on 32-bit Windows, whose
# compilers align doubles to 8 inside records; a 32-bit POSIX target aligns
# them to 4 and would change every record.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT WIN32)
  message(FATAL_ERROR "QZTradeAPI builds for 64-bit targets and 32-bit Windows only (record layouts need 8-byte aligned doubles)")
endif()

# qz_shared_library_exports(target MAP file EXPORT_SOURCES src...): only the
# public interface leaves the shared library. POSIX: the version script over
# hidden visibility. Windows: what is marked dllexport, and nothing else
# (automatic export is off). The mark is set only in the sources that define
# the interface's own members (and the library entry, which emits the
# callback interfaces' tables): GCC would also export the type information
# of internal classes emitted beside a dllexport class in any other source.
function(qz_shared_library_exports target)
  cmake_parse_arguments(QZ "" "MAP" "EXPORT_SOURCES" ${ARGN})
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
    set_property(SOURCE ${QZ_EXPORT_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS
                 [[QZ_API_EXPORT=__declspec(dllexport)]])
    target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols -Wl,--no-undefined)
  else()
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--version-script=${QZ_MAP})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QZ_MAP})
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Nothing prebuilt for the target: LZO from Debian's source package,
  # GoogleTest from the sources Debian ships in /usr/src/googletest.
  include(${CMAKE_CURRENT_LIST_DIR}/QZLzoFromSource.cmake)
  if(QZ_BUILD_TESTS)
    include(FetchContent)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)
    FetchContent_MakeAvailable(GTest)
  endif()
  # No Google Benchmark for the target.
  set(QZ_BUILD_BENCH OFF CACHE BOOL "" FORCE)
endif()
