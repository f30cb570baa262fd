# Cross build for 64-bit Windows with Debian's MinGW-w64 GCC, posix thread model (Qt 6
# needs std::mutex and std::future, which the win32 model lacks).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DKELVOR_QT_WINDOWS=<Qt prefix> ...
# KELVOR_QT_WINDOWS is the install prefix of Qt built for Windows; moc, rcc and uic come
# from the host's Qt of the same version.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

# By name, so that a compiler cache placed first on PATH is used.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR /usr/bin/x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT KELVOR_QT_WINDOWS AND DEFINED ENV{KELVOR_QT_WINDOWS})
  set(KELVOR_QT_WINDOWS $ENV{KELVOR_QT_WINDOWS})
endif()
set(KELVOR_QT_WINDOWS "${KELVOR_QT_WINDOWS}" CACHE PATH "Install prefix of Qt built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVOR_QT_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KELVOR_QT_WINDOWS})
set(CMAKE_PREFIX_PATH ${KELVOR_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Test programs run through Wine; scripts/windows gives it its prefix and its display.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
