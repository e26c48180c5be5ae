# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, in their posix-threads
# flavour (std::thread and std::mutex need it). Used for the static Qt and for Kestrova.
#
# KESTROVA_WINDOWS_QT, when set, is the prefix of a Qt built for this target; the host tools
# (moc, rcc, uic) come from the Linux Qt under QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# The MinGW run time, libstdc++ and winpthread go into each executable, so that a program
# imports only DLLs that Windows itself has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(DEFINED KESTROVA_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KESTROVA_WINDOWS_QT})
    list(APPEND CMAKE_PREFIX_PATH ${KESTROVA_WINDOWS_QT})
endif()
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

