#pragma once

#include "Model/KeptAside.h"
#include "Model/ListFiles.h"
#include "Model/WishList.h"

#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

class OpenListRecord;

// What a launch reads on the storage's writer once the working folder is settled: a split the last run
// left unfinished is finished, what the last quit put in safety is brought back into its lists (a rescue
// that does not read set aside), and the list to open is read: the newest rescue's, else the recorded
// one, else the newest list; none when there is no list.
namespace LaunchRead {

struct Found {
    std::vector<ListFiles::Outcome> rescued;       // the rescues brought back
    std::vector<ListFiles::Unreadable> unreadable; // rescues that did not read, set aside
    std::vector<QUuid> lost;                       // lists the last quit could not put in safety
    std::optional<QUuid> open;
    std::optional<WishList> ahead;                 // the list to open as its file holds it
    // The list to open as its rescue made it, when its folder refused it: the rescues it holds stay
    // until a write of it works.
    std::optional<WishList> unwritten;
    QStringList carried;
    std::optional<QUuid> damaged; // the recorded list, whose file does not read
};

// The caller runs on the writer.
Found read(ListFiles &files, const KeptAside &kept, const OpenListRecord &record);

} // namespace LaunchRead
