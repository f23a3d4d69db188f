#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build of the queue into a scratch prefix and builds a C program
# against it with pkg-config alone, as a project without CMake would.
#   pkgconfig_test.sh <build dir> <C program> <scratch dir>
set -eu
construcao=$1 programa=$2 trabalho=$3

rm -rf "$trabalho"
cmake --install "$construcao" --prefix "$trabalho/prefixo" >/dev/null
pc=$(find "$trabalho/prefixo" -name FilaPrioridadeHeap.pc)
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH

set -x
cc -std=c99 -o "$trabalho/programa" "$programa" $(pkg-config --cflags --libs --static FilaPrioridadeHeap)
# A shared build is found where pkg-config says the library is.
LD_LIBRARY_PATH=$(pkg-config --variable=libdir FilaPrioridadeHeap) "$trabalho/programa" 2>/dev/null
