// ListFiles: a version kept aside, back into its list.
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"

using namespace StorageFiles;

namespace {

WishList backInto(const KeptAside::Version &kept, const std::optional<WishList> &current)
{
    if (!current)
        return kept.list;
    if (kept.base)
        return WishList::merged(*kept.base, *current, kept.list);
    return WishList::union_(kept.list, *current);
}

} // namespace

// Against the file as it is: what is still asked for the list follows and is merged in as any save is.
ListFiles::BroughtBack ListFiles::bringBack(const KeptAside::Version &kept)
{
    const QUuid id = kept.list.id;
    const std::optional<WishList> current = readListFile(folders_.listPath(id), id);
    WishList back = backInto(kept, current);
    back.id = id;
    Outcome outcome = writeIncoming(id, Incoming{back, current});
    QStringList forgotten;
    if (outcome.kind != Outcome::Kind::failed)
        forgotten = kept_.forget(kept.file);
    note(QStringLiteral("liste mise de côté revenue dans sa liste : ") + kept.file);
    return BroughtBack{std::move(outcome), std::move(back), std::move(forgotten)};
}
