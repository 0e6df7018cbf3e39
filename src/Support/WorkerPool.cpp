#include "Support/WorkerPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace WorkerPool {

QThreadPool &shared()
{
    // One core is left to the GUI thread.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("travaux"));
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return made;
    }();
    return *pool;
}

void drain()
{
    shared().clear();
    shared().waitForDone();
}

} // namespace WorkerPool
