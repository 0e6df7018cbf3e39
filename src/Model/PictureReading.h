#pragma once

#include <QImage>
#include <QList>
#include <functional>
#include <vector>

class QObject;
class QThreadPool;

// Reading pictures (files, cached cut-outs) away from the GUI thread.
namespace PictureReading {

// Work that reads one picture; a null image when it cannot.
using Readers = std::vector<std::function<QImage()>>;
// Runs the readers elsewhere and hands their pictures back, in order, on the context's thread,
// never before it returns.
using Read = std::function<void(Readers, QObject *, std::function<void(QList<QImage>)>)>;

// Readers run on pool's threads, their pictures handed back through FutureHandOff.
Read onWorkers(QThreadPool *pool);
// Readers run at once on the calling thread, their pictures handed back before it returns: for tools
// and tests that read small pictures. read() below then counts no wait.
Read atOnce();

// Hands the readers' pictures to then on context's thread: at once when there is nothing to read,
// otherwise through read, with busy(1) while waiting and busy(-1) once the pictures are back. Nothing is handed once context is gone.
void read(const Read &read, Readers readers, QObject *context, const std::function<void(int)> &busy,
          std::function<void(QList<QImage>)> then);
// The same, busy kept until then calls finished (at once or later, once).
using ReadThen = std::function<void(QList<QImage>, const std::function<void()> &finished)>;
void read(const Read &read, Readers readers, QObject *context, const std::function<void(int)> &busy,
          ReadThen then);

} // namespace PictureReading
