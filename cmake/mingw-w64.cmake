# Cross-builds the Windows launcher (x86-64) with Debian's MinGW-w64, POSIX thread model:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost is header-only here. The compiler sees a folder holding nothing but a `boost`
# link to the system's Boost headers: the rest of /usr/include is for Linux and must
# never shadow MinGW's own headers.
get_property(quillora_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT quillora_in_try_compile)
  set(quillora_boost_only ${CMAKE_BINARY_DIR}/boost-only)
  if(NOT EXISTS ${quillora_boost_only}/boost)
    file(MAKE_DIRECTORY ${quillora_boost_only})
    file(CREATE_LINK /usr/include/boost ${quillora_boost_only}/boost SYMBOLIC)
  endif()
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "Use the headers, not Linux's Boost package files")
  set(Boost_INCLUDE_DIR ${quillora_boost_only} CACHE PATH "Boost headers for the cross build")
endif()

# The program runs alone: zlib is linked in, not taken from a DLL.
set(ZLIB_USE_STATIC_LIBS ON)
