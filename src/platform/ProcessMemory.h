#pragma once

// How the process asks the C library for memory.
namespace ProcessMemory {

// Large blocks (from 128 kB: window and chart images, a long data set's
// tables) are mapped on their own and handed back to the system when freed.
// By default the C library raises that limit each time such a block is freed,
// after which blocks of that size come from the shared heap and their pages
// stay with the process: after the first long run the program kept more than a
// megabyte it no longer used. Call once at start.
void handBackLargeBlocks();

} // namespace ProcessMemory
