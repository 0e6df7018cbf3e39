// Storage: absorbing the conflict copies a sync client leaves beside a list file.
#include "Model/ListCoding.h"
#include "Model/Storage.h"

QSet<QUuid> Storage::absorbCopies(const std::vector<std::pair<QUuid, QString>> &copies,
                                  const QSet<QUuid> &skipping)
{
    QSet<QUuid> merged;
    for (const auto &[id, path] : copies) {
        // Merged once the writer's own write of that list is done, at the look its write brings.
        if (skipping.contains(id))
            continue;
        const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
        if (!bytes)
            continue;
        WishList copy;
        try {
            copy = ListCoding::decode(*bytes, id);
        } catch (const ListCoding::DecodeError &) {
            continue;
        }
        const std::optional<WishList> existing = load(id);
        // A copy whose merge could not be written stays for the next look.
        if (!write(existing ? WishList::union_(*existing, copy) : copy))
            continue;
        merged.insert(id);
        note(QStringLiteral("synchro : copie en double réunie"));
        if (!FileSystem::remove(path))
            note(QStringLiteral("synchro : copie en double impossible à enlever"));
    }
    return merged;
}
