# SPDX-License-Identifier: MIT
# What the Linux cross-builds share; the toolchain file that includes this
# sets FILAPRIO_ALVO to the target's triplet prefix (i686, aarch64). The
# programs are linked statically, so they run with no loader or libraries of
# the target installed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${FILAPRIO_ALVO})

set(CMAKE_C_COMPILER ${FILAPRIO_ALVO}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${FILAPRIO_ALVO}-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${FILAPRIO_ALVO}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
