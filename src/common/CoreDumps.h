#pragma once
// The program's processes hold the session keys, the application secret and the shop password in
// memory; a core file of one would carry them to disk, readable by whoever collects crash reports.
// As password managers do, our processes write none: the core size limit is 0 (inherited by every
// process they start) and the process is marked not dumpable, which also keeps a crash collector
// behind a pipe, and other programs of the same user such as a debugger, from reading its memory.
//
// Call first thing in main(). False when either could not be set.
bool disableCoreDumps();
