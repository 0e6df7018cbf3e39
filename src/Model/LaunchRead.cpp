/*
 * Reads the lists in an order that matters: splits are finished and rescues written back before a
 * list file is peeked at, so that the peek sees what they wrote. A later source is asked only when
 * the earlier ones gave no list, and one Found gathers the results.
 */
#include "Model/LaunchRead.h"

#include "Model/ListShelves.h"
#include "Model/OpenListRecord.h"

namespace LaunchRead {

namespace {

void bringBackRescues(ListFiles &files, const KeptAside &kept, Found &found)
{
    for (const std::optional<KeptAside::Copy> &copy : kept.setAsideDamagedRescues())
        found.unreadable.push_back({{}, copy ? std::optional(copy->file) : std::nullopt, false,
                                    copy && kept.read(copy->file).has_value()});
    for (const KeptAside::Version &version : kept.rescues()) {
        ListFiles::BroughtBack back = files.bringBack(version);
        const bool written = back.outcome.kind != ListFiles::Outcome::Kind::failed;
        // Refused files are gathered for one list at a time: rescues of A, A, then B, all refused,
        // leave B's file alone here.
        if (found.open != version.list.id)
            found.carried.clear();
        found.open = version.list.id;
        found.unwritten = written ? std::nullopt : std::optional(std::move(back.list));
        if (!written)
            found.carried << version.file;
        found.rescued.push_back(std::move(back.outcome));
    }
    found.lost = kept.takeLost();
}

} // namespace

Found read(ListFiles &files, const KeptAside &kept, const OpenListRecord &record)
{
    files.finishSplits();
    Found found;
    bringBackRescues(files, kept, found);
    if (!found.open)
        found.open = record.current();
    found.ahead = found.open ? files.peek(*found.open) : std::nullopt;
    // A chosen file that is simply gone is not damaged.
    if (found.open && !found.ahead && files.exists(*found.open))
        found.damaged = found.open;
    if (!found.ahead) {
        // damaged keeps the id that failed while open moves on.
        found.ahead = ListShelves::newest(files);
        found.open = found.ahead ? std::optional(found.ahead->id) : std::nullopt;
    }
    return found;
}

} // namespace LaunchRead
