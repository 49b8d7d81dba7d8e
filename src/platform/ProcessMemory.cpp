#include "platform/ProcessMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace ProcessMemory {

void handBackLargeBlocks()
{
    // __GLIBC__ is known only once a C library header is in.
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
    // A fixed limit also stops the library adjusting it (and the trim limit).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace ProcessMemory
