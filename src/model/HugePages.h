#pragma once

#include <cstddef>

namespace velkor {

// Large buffers that are written once (a listing, a read block) cost a page fault every
// 4 KB, which on some machines costs more than the work done in them. Asks Linux to back
// [data, data + size) with transparent huge pages. Only a hint: where it is not granted, or
// on other systems, nothing changes but the speed.
void AdviseHugePages(void* data, std::size_t size);

} // namespace velkor
