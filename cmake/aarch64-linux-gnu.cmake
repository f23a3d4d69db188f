# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# static programs run under qemu-user.
set(FILAPRIO_ALVO aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)

find_program(FILAPRIO_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FILAPRIO_QEMU})
