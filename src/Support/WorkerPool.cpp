#include "Support/WorkerPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace WorkerPool {

std::unique_ptr<QThreadPool> makeWorkers()
{
    // Half the cores: the others are left to the GUI thread and to the global pool its painting uses.
    auto made = std::make_unique<QThreadPool>();
    made->setObjectName(QStringLiteral("travaux"));
    made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    return made;
}

QThreadPool &looks()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

QThreadPool &readers()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace WorkerPool
