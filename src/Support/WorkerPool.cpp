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

std::unique_ptr<QThreadPool> makeLooks()
{
    auto made = std::make_unique<QThreadPool>();
    made->setMaxThreadCount(2);
    return made;
}

std::unique_ptr<QThreadPool> makeReaders()
{
    auto made = std::make_unique<QThreadPool>();
    made->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    return made;
}

std::unique_ptr<QThreadPool> makeMaskThreads()
{
    auto made = std::make_unique<QThreadPool>();
    made->setObjectName(QStringLiteral("masque"));
    made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2 - 1));
    return made;
}

} // namespace WorkerPool
