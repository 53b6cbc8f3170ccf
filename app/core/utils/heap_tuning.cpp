/*
 * Sets glibc's fast-bin size limit to zero; elsewhere it does nothing.
 */
#include "core/utils/heap_tuning.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTuning::mergeFreedBlocksAtOnce()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}
