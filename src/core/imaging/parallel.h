#pragma once
// Work split over the processor's cores: the bands of a turned picture, the bitmaps of a page
// load.

#include <functional>

namespace tav {

// Runs task(0) .. task(count - 1), each exactly once, on the calling thread and on idle threads
// of the global pool. The calling thread takes tasks too and only waits for tasks already
// running elsewhere, so a call from a pool thread cannot wait for threads that never start.
// Tasks must not depend on each other or on which thread runs them.
void forEachIndex(int count, const std::function<void(int)>& task);

}  // namespace tav
