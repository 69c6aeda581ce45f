# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads), used by
# scripts/windows-build for the libraries it builds and for the client itself.
# Libraries built for Windows are looked for under the mingw-w64 root and under the folders of
# CMAKE_PREFIX_PATH (the prefixes scripts/windows-build fills), never among the host's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUDORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUDORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUDORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUDORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUDORA_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
