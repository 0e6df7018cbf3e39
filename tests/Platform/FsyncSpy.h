#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Sees every fsync of this test program while it records: what was flushed and, for a folder, the names
// it held at that moment. The calls still reach the system.
namespace FsyncSpy {

struct Call {
    QString path;      // of the descriptor, links resolved
    bool folder = false;
    QStringList names; // a folder's entries, hidden ones included, sorted
};

void start();
std::vector<Call> stop();

} // namespace FsyncSpy
