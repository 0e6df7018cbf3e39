#pragma once

#include "Model/KeptAside.h"

#include <QSet>
#include <QString>
#include <memory>

class Clock;
class ListFiles;
class StorageFolders;

// The sweep of cut-out pictures no list has used for more than 14 days, with its record
// "decoupages-inutilises.json" in the local folder of when each unused picture was first found unused.
// The pictures of the lists kept aside (KeptAside) count as used while they are kept.
class PictureSweep final {
public:
    static constexpr qint64 graceSeconds = 1209600; // 14 days

    PictureSweep(StorageFolders &folders, ListFiles &files, std::shared_ptr<const Clock> clock);

    // Has the writer sweep once the writes asked before are done, keeping also the given names. Nothing
    // happens unless the working folder, "listes" and "Découpages" are real folders and every ".json"
    // file of "listes" reads as a list. GUI thread.
    void collectGarbage(const QSet<QString> &keepingAlso);

private:
    void sweep(const QSet<QString> &keepingAlso) const;

    StorageFolders &folders_;
    ListFiles &files_;
    const std::shared_ptr<const Clock> clock_;
    const KeptAside kept_;
};
