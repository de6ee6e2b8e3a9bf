# LZO for a build whose target has no installed liblzo2 (the Windows cross
# build): Debian's lzo2 source package, unpacked by scripts/install-deps.sh
# (apt-get source lzo2), compiled here as a static library. Sets QZ_LZO2 to
# the target, which comm/ links in place of the installed library.
set(QZ_LZO_SOURCE_DIR "" CACHE PATH "Unpacked lzo2 source (apt-get source lzo2) for builds without liblzo2-dev")
if(NOT QZ_LZO_SOURCE_DIR)
  file(GLOB found LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/build/deps/lzo2-*)
  list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
  if(found)
    list(GET found 0 first)
    set(QZ_LZO_SOURCE_DIR ${first} CACHE PATH "" FORCE)
  endif()
endif()
if(NOT EXISTS "${QZ_LZO_SOURCE_DIR}/src/lzo1x_1.c")
  message(FATAL_ERROR "QZ_LZO_SOURCE_DIR must name an unpacked lzo2 source; scripts/install-deps.sh win32 fetches it")
endif()
message(STATUS "LZO from source: ${QZ_LZO_SOURCE_DIR}")

file(GLOB qz_lzo_sources ${QZ_LZO_SOURCE_DIR}/src/*.c)
add_library(qz_lzo2 STATIC ${qz_lzo_sources})
target_include_directories(qz_lzo2 SYSTEM PUBLIC ${QZ_LZO_SOURCE_DIR}/include PRIVATE ${QZ_LZO_SOURCE_DIR})
# As LZO's own build does: no configure header, the compiler tells the rest.
target_compile_definitions(qz_lzo2 PRIVATE LZO_CFG_NO_CONFIG_HEADER=1 LZO_ABI_LITTLE_ENDIAN=1)
set_target_properties(qz_lzo2 PROPERTIES C_VISIBILITY_PRESET hidden)
set(QZ_LZO2 qz_lzo2)
