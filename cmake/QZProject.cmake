# Project-wide compile settings and the helpers every folder uses.

# Every text literal is GBK on the wire and in every record: source files stay
# UTF-8, the compiler emits GBK bytes ("正确" becomes D5 FD C8 B7). Only g++
# can (clang emits UTF-8 only), so the library is built with g++; clang builds
# the fuzz targets alone (QZ_BUILD_FUZZ), whose code compares no texts.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QZ_COMMON_FLAGS -fexec-charset=GBK -finput-charset=UTF-8)
elseif(QZ_BUILD_FUZZ)
  set(QZ_COMMON_FLAGS)
else()
  message(FATAL_ERROR "The library's texts are GBK, which only g++ emits: build with g++ "
                      "(clang builds the fuzz targets only, -DQZ_BUILD_FUZZ=ON)")
endif()
set(QZ_WARNING_FLAGS -Wall -Wextra -Werror)

if(QZ_SANITIZE STREQUAL "address")
  set(QZ_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(QZ_SANITIZE STREQUAL "thread")
  set(QZ_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT QZ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QZ_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(QZ_SAN_FLAGS)
  add_compile_options(${QZ_SAN_FLAGS})
  add_link_options(${QZ_SAN_FLAGS})
endif()
# A fuzz build instruments every library for libFuzzer's coverage; only the
# fuzz targets link the fuzzer itself.
if(QZ_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
add_compile_options(${QZ_COMMON_FLAGS})

find_package(Threads REQUIRED)

# qz_apply_warnings(target): project code is warning-clean.
function(qz_apply_warnings target)
  target_compile_options(${target} PRIVATE ${QZ_WARNING_FLAGS})
endfunction()

# qz_drop_other_half(list_var base_dir): removes from the list the sources
# that lie, below base_dir, in a folder named for the platform half that is
# not built (runtime/platform/windows/ on Linux, .../posix/ on Windows).
function(qz_drop_other_half list_var base_dir)
  set(kept)
  foreach(src ${${list_var}})
    file(RELATIVE_PATH rel ${base_dir} ${src})
    if(NOT rel MATCHES "(^|/)${QZ_PLATFORM_OTHER_HALF}/")
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# qz_subsystem(name [DEPS lib...] [LIBS extlib...])
# One static library per subsystem folder, made of every .cpp in that folder
# (subfolders included). Headers are included as "runtime/xyz.h",
# "session/tables/xyz.h" etc. DEPS names the layers right below: runtime <-
# comm <- session <- workers <- api, securelogin on comm.
function(qz_subsystem name)
  cmake_parse_arguments(QZ "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The platform layer's other half is not built (cmake/QZPlatform.cmake).
  qz_drop_other_half(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  set(lib qz_${name})
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    qz_apply_warnings(${lib})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${lib} PUBLIC ${QZ_DEPS} ${QZ_LIBS} Threads::Threads)
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${lib} INTERFACE ${QZ_DEPS} ${QZ_LIBS} Threads::Threads)
  endif()
endfunction()

# qz_program(name SOURCES... [LIBS ...]): a tool, demo or server in tools/.
function(qz_program name)
  cmake_parse_arguments(QZ "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QZ_SOURCES})
  qz_apply_warnings(${name})
  target_link_libraries(${name} PRIVATE ${QZ_LIBS})
endfunction()
