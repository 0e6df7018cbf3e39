/*
 * Runs a set of picture readers, on a thread pool or at once, and hands their images back in the
 * readers' order. The read functions add a busy count to either way, raised only when the work is
 * still unfinished after it has been started. A shared Wait state links the two ends, so calling
 * finished again has no effect.
 */
#include "Model/PictureReading.h"

#include "Support/FutureHandOff.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <memory>
#include <utility>

namespace PictureReading {

Read onWorkers(QThreadPool *pool)
{
    return [pool](Readers readers, QObject *context, std::function<void(QList<QImage>)> done) {
        QFuture<QImage> reading = QtConcurrent::mapped(
            pool, std::move(readers), [](const std::function<QImage()> &read) { return read(); });
        FutureHandOff::whenAllFinished(std::move(reading), context, std::move(done));
    };
}

Read atOnce()
{
    return [](Readers readers, QObject *, std::function<void(QList<QImage>)> done) {
        QList<QImage> pictures;
        pictures.reserve(qsizetype(readers.size()));
        for (const auto &reader : readers)
            pictures.append(reader());
        done(std::move(pictures));
    };
}

void read(const Read &read, Readers readers, QObject *context, const std::function<void(int)> &busy,
          std::function<void(QList<QImage>)> then)
{
    // Qualified because the parameter read hides the function of that name. The two-argument
    // lambda picks the ReadThen overload.
    PictureReading::read(read, std::move(readers), context, busy,
                         [then = std::move(then)](QList<QImage> pictures, const std::function<void()> &finished) {
                             then(std::move(pictures));
                             finished();
                         });
}

void read(const Read &read, Readers readers, QObject *context, const std::function<void(int)> &busy,
          ReadThen then)
{
    // Read elsewhere, or handed on to work that finishes later: busy until then says it is finished
    // (unless it already is).
    enum class Wait { reading, counted, back };
    auto wait = std::make_shared<Wait>(Wait::reading);
    QPointer<QObject> alive(context);
    std::function<void()> finished = [alive, wait, busy] {
        if (!alive || *wait == Wait::back)
            return;
        // Only a wait that was counted is given back: with atOnce, finished can run before busy(1)
        // is reached.
        const bool counted = *wait == Wait::counted;
        *wait = Wait::back;
        if (counted)
            busy(-1);
    };
    auto handOn = [alive, then = std::move(then), finished](QList<QImage> pictures) {
        if (!alive)
            return;
        Q_ASSERT(QThread::currentThread() == alive->thread());
        then(std::move(pictures), finished);
    };
    if (readers.empty())
        handOn({});
    else
        read(std::move(readers), context, std::move(handOn));
    // Still reading here means that finished has not been called: busy goes up now and finished
    // takes it down later. With atOnce and a then that finishes immediately, the state is already
    // back and the count stays untouched.
    if (*wait == Wait::reading) {
        *wait = Wait::counted;
        busy(1);
    }
}

} // namespace PictureReading
