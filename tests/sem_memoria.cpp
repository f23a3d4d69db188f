// SPDX-License-Identifier: MIT
// Linked into a copy of the demonstration program and of the console: every nothrow
// allocation fails, as when the queue's record cannot be allocated.
#include <new>

void *operator new(std::size_t, const std::nothrow_t &) noexcept { return nullptr; }
