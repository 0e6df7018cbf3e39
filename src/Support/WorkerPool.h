#pragma once

#include <memory>

class QThreadPool;

// The threads of the application's own background work (decoding, cut-outs, page parsing). Qt's
// raster painting splits large fills and blends over QThreadPool::globalInstance() and the GUI
// thread waits for those parts: long jobs queued there would hold a frame until one of them ends,
// so they run here and the global pool stays free for painting. Every pool of the application is made
// here; App/Services makes each once and hands it down.
namespace WorkerPool {

// Makes the workers' pool: half the cores. The services make the application's one and hand it down.
std::unique_ptr<QThreadPool> makeWorkers();

// Makes the pool of the sheet's looks painted ahead: two threads, leaving cores to the GUI thread.
std::unique_ptr<QThreadPool> makeLooks();

// Makes the pool of the library's reads of list summaries and thumbnails: half the cores, two at least.
std::unique_ptr<QThreadPool> makeReaders();

// Makes the pool that shares the learned mask's network with the worker running it: one thread fewer than
// the workers, one at least, so that a forward pass takes about half the cores.
std::unique_ptr<QThreadPool> makeMaskThreads();

} // namespace WorkerPool
