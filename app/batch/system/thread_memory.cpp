#include "app/batch/system/thread_memory.h"

#include <cstdlib>  // defines __GLIBC__ on the C library of Linux
#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#endif

namespace batch {

void prepareWorkerThreadMemory() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, WORKER_STACK_BYTES) == 0)
    pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
#endif
}

}  // namespace batch
