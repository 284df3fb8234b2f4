// The memory of the worker threads.
#pragma once

#include <cstddef>

namespace batch {

// The stack of a worker thread (where the system lets it be chosen); workers run
// with 16 KiB, this leaves them thirty times as much.
inline constexpr std::size_t WORKER_STACK_BYTES = 512 * 1024;

// Called once before the first worker thread is started. On the C library of Linux:
// every thread allocates from the one heap the main thread uses (a new thread that
// allocates would get a heap of its own, reserving 64 MiB of address space for it),
// and a thread's stack is WORKER_STACK_BYTES instead of the stack limit (8 MiB by default),
// since a worker only parses and computes rows, which takes a few KiB. Under a limit
// on address space (ulimit -v) those reservations alone could take the memory the
// rows need, which a run on one thread never asks for. The workers allocate next to
// nothing (their chunks are made by the main thread), so sharing the heap costs no
// speed. Elsewhere it does nothing.
void prepareWorkerThreadMemory();

}  // namespace batch
