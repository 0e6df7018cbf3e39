#pragma once

#include <memory>

class QThreadPool;

// The threads of the application's own background work (decoding, cut-outs, page parsing). Qt's
// raster painting splits large fills and blends over QThreadPool::globalInstance() and the GUI
// thread waits for those parts: long jobs queued there would hold a frame until one of them ends,
// so they run here and the global pool stays free for painting. Every pool of the application is made here.
namespace WorkerPool {

// Makes the workers' pool: half the cores. The services make the application's one and hand it down.
std::unique_ptr<QThreadPool> makeWorkers();

// The sheet's looks painted ahead: two threads, leaving cores to the GUI thread.
QThreadPool &looks();

// The library's reads of list summaries and thumbnails.
QThreadPool &readers();

} // namespace WorkerPool
