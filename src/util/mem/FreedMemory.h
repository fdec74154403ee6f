#pragma once

namespace Mem {

// Hands the heap's free pages back to the system. After a large structure is freed the
// allocator keeps its pages for later allocations, the more so when a worker thread made it in
// an arena of its own: call this once work that held much memory is done and let go of it.
void returnFreedMemory();

} // namespace Mem
