#pragma once

#include "Model/WishList.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class KeptAside;
class ListFiles;

// The lists a write has still to catch up with: those whose last write failed, each list the sheet left
// as it was left until a write of it works, and the rescues the sheet's version of a list holds (gone
// once a write of it works). GUI thread.
class UnsavedLists final {
public:
    UnsavedLists(ListFiles &files, const KeptAside &kept) : m_files(files), m_kept(kept) {}

    // The sheet leaves list: kept unless its file holds it as it is.
    void leave(const WishList &list);
    // A list the sheet opens again: as it was left when its last write failed, with what changed
    // elsewhere since (from the version the sheet last took in) merged in.
    WishList reopened(WishList loaded, const std::optional<WishList> &base);
    // The sheet's version of the list holds these rescues.
    void carry(const QUuid &id, const QStringList &rescues) { m_carried.insert(id, rescues); }
    bool carries(const QUuid &id) const { return m_carried.contains(id); }

    void failed(const QUuid &id) { m_unsaved.insert(id); }
    // A write of id worked: the list left and the rescues it carried go unless another write of it is
    // asked. Whether it was unsaved.
    bool wrote(const QUuid &id);
    bool any() const { return !m_unsaved.isEmpty(); }
    // The versions to write again, open being the sheet's list: none of one whose write is asked already.
    std::vector<WishList> toWrite(const WishList &open) const;
    // At quit: each of them put in safety, the open one as open.
    void rescue(const WishList &open);

private:
    void forgetCarried(const QUuid &id);

    ListFiles &m_files;
    const KeptAside &m_kept;
    QHash<QUuid, WishList> m_left;       // the lists the sheet left, each as it was left
    QSet<QUuid> m_unsaved;               // the lists whose last write failed
    QHash<QUuid, QStringList> m_carried; // rescues the sheet's version of a list holds
};
