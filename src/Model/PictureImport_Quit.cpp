// PictureImport: what the quit keeps of the pictures under way.
#include "Model/PictureImport.h"
#include "Support/FutureHandOff.h"
#include "Support/Journal.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

// The event loop is over: what comes back for the import (decoded pictures, cut-outs) is handed over
// here as it finishes, and the pictures of several files start at once instead of in turn. The network's
// answers need the loop: a picture from afar is waited for only while others are.
void PictureImport::finishAtQuit(std::chrono::milliseconds longest)
{
    if (m_under->empty())
        return;
    m_finishing = true;
    QElapsedTimer waited;
    waited.start();
    const std::size_t count = m_under->keys().size();
    const QDeadlineTimer deadline(longest);
    for (;;) {
        FutureHandOff::handOverNow(this);
        startEveryTurn();
        if (!m_under->anyAtHand() || deadline.hasExpired())
            break;
        QThread::msleep(2);
    }
    note(QStringLiteral("en quittant, images en cours attendues : ") + QString::number(count) +
         QStringLiteral(" en ") + QString::number(double(waited.elapsed()) / 1000, 'f', 2) +
         QStringLiteral(" s"));
    for (const Key key : m_under->keys()) {
        const std::optional<Picture> picture = m_under->find(key);
        const QImage image = picture ? PicturesUnderWay::inHand(*picture) : QImage();
        if (image.isNull()) {
            // Left to come, should the application go on after all (the session asked for the data).
            if (picture)
                note(QStringLiteral("image pas encore là en quittant : ") + PicturesUnderWay::nameOf(*picture));
            continue;
        }
        // Its cut-out, still running, is dropped when it comes.
        place(*picture, cutRoughly(*picture, image));
        m_under->remove(key);
    }
    m_finishing = false;
}

void PictureImport::startEveryTurn()
{
    const QList<Key> waiting = m_turns.keys();
    for (const Key key : waiting) {
        m_scheduler.cancel(m_turns.value(key));
        takeTurn(key);
    }
}

CutoutMaker::Outcome PictureImport::cutRoughly(const Picture &picture, const QImage &image) const
{
    note(QStringLiteral("image gardée sans découpage en quittant : ") + PicturesUnderWay::nameOf(picture));
    return CutoutMaker::cutRoughly(image, m_saveImage);
}


std::function<void(WishList &)> PictureImport::keptAtForcedEnd() const
{
    return [under = m_under, saveImage = m_saveImage, journal = m_journal](WishList &list) {
        under->addKept(list, saveImage, [&journal](const QString &line) {
            if (journal)
                journal(line);
            else
                Journal::note([&] { return line; });
        });
    };
}
