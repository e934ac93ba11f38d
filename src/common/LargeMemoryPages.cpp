/*
 * Switches on mimalloc's large-page option when built with that allocator.
 */
#include "common/LargeMemoryPages.h"

#ifdef ORVELLO_WITH_MIMALLOC
#include <mimalloc.h>
#endif

void preferLargeMemoryPages() {
#ifdef ORVELLO_WITH_MIMALLOC
    mi_option_set_enabled(mi_option_large_os_pages, true);
#endif
}
