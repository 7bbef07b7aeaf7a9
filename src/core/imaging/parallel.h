#pragma once
// Work split over the processor's cores: the bands of a turned picture, the bitmaps of a page
// load.

#include <QRect>
#include <QtGlobal>
#include <functional>

class QRegion;

namespace tav {

// Runs task(0) .. task(count - 1), each exactly once, on the calling thread and on the program's
// worker threads that are free. The calling thread takes tasks too and only waits for tasks
// already running elsewhere, so a call from a worker (or while every worker is busy) cannot wait
// for threads that never start. Workers stay awake for a moment after their last task, so the
// next call shortly after finds them without waking them through the kernel.
// Tasks must not depend on each other or on which thread runs them. At most maxThreads threads
// (the calling one included) take part when maxThreads > 0: waking a pool thread costs
// microseconds, more than a small task gains from it.
void forEachIndex(int count, const std::function<void(int)>& task, int maxThreads = 0);

// Makes the worker threads now, in a moment of the caller's choosing; otherwise the first
// parallel call makes them, and pays for starting them.
void startWorkers();

// How many threads are worth waking for `work` units when one thread should get at least
// `unitsPerThread` of them: 1 to the processor's thread count.
int threadsForWork(qint64 work, qint64 unitsPerThread);

// Wakes as many sleeping workers as stay awake between calls, so that a parallel step due a
// moment later finds them awake instead of paying for their wake-up itself. They go back to
// sleep if nothing comes. For a caller that knows such a step is near and has some work of its
// own to do first.
void rouseWorkers();

// Rows top .. bottom - 1 of a picture, in bands of 32 rows over as many threads as `pixels`,
// the pixels the bands write in all, are worth: rows(y0, y1) is called once per band, y1
// exclusive. For plain pixel work (fills, copies) on disjoint rows.
void forEachRowBand(int top, int bottom, qint64 pixels, const std::function<void(int, int)>& rows);

// Every pixel of `region` once, as rectangles of its own rectangles cut into bands of rows:
// part(r) is called once per band, over as many threads as the region's pixels are worth. For
// plain pixel work (fills, copies) on a region of many small rectangles, which would not be
// worth the threads one at a time.
void forEachRegionBand(const QRegion& region, const std::function<void(const QRect&)>& part);

}  // namespace tav
