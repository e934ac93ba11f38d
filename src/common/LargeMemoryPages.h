#pragma once
// The program's heap on 2 MiB pages where the system allows it. A list of half a million rows
// touches some 160 MB; on 4 KiB pages every first touch is a page fault, and on a virtual
// machine those faults cost more than building the list itself. The allocator (mimalloc)
// asks the kernel for transparent huge pages for the memory it maps from then on.
//
// Call first thing in main(). Without the allocator (sanitizer builds) it does nothing.
void preferLargeMemoryPages();
