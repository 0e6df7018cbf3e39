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

void read(const Read &read, Readers readers, QObject *context, const std::function<void(int)> &busy,
          std::function<void(QList<QImage>)> then)
{
    if (!read || readers.empty()) {
        QList<QImage> pictures;
        pictures.reserve(qsizetype(readers.size()));
        for (const auto &reader : readers)
            pictures.append(reader());
        then(std::move(pictures));
        return;
    }
    // Read elsewhere: the busy bubble shows until the pictures are back (unless they already are).
    enum class Wait { reading, counted, back };
    auto wait = std::make_shared<Wait>(Wait::reading);
    QPointer<QObject> alive(context);
    read(std::move(readers), context, [alive, wait, busy, then = std::move(then)](QList<QImage> pictures) {
        if (!alive)
            return;
        Q_ASSERT(QThread::currentThread() == alive->thread());
        const bool counted = *wait == Wait::counted;
        *wait = Wait::back;
        then(std::move(pictures));
        if (counted && alive)
            busy(-1);
    });
    if (*wait == Wait::reading) {
        *wait = Wait::counted;
        busy(1);
    }
}

} // namespace PictureReading
