# SPDX-License-Identifier: MIT
# Cross-builds for 32-bit x86 Linux with Debian's g++-i686-linux-gnu; the
# static programs run on the x86-64 host as they are.
set(FILAPRIO_ALVO i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
