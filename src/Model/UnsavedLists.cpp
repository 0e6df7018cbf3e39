/*
 * Keeps the lists left on the sheet until a write of them works, and decides what is merged,
 * written again or rescued. A failed write marks an id in m_unsaved; reopened() and toWrite() act
 * only on marked ids, and wrote() clears the mark.
 */
#include "Model/UnsavedLists.h"

#include "Model/KeptAside.h"
#include "Model/ListFiles.h"

void UnsavedLists::leave(const WishList &list)
{
    const std::optional<WishList> written = m_files.base(list.id);
    if (!(written && *written == list))
        m_left.insert(list.id, list);
}

WishList UnsavedLists::reopened(WishList loaded, const std::optional<WishList> &base)
{
    const auto left = m_left.find(loaded.id);
    if (left == m_left.end() || !m_unsaved.contains(loaded.id))
        return loaded;
    // Copied before the erase, which destroys the stored list.
    const WishList mine = *left;
    m_left.erase(left);
    return base ? WishList::merged(*base, mine, loaded) : WishList::union_(mine, loaded);
}

bool UnsavedLists::wrote(const QUuid &id)
{
    // With another write still asked, the list left and its rescues are kept in case that one
    // fails.
    if (!m_files.asking(id)) {
        m_left.remove(id);
        forgetCarried(id);
    }
    return m_unsaved.remove(id);
}

std::vector<WishList> UnsavedLists::toWrite(const WishList &open) const
{
    std::vector<WishList> lists;
    for (const QUuid &id : m_unsaved) {
        if (m_files.asking(id))
            continue; // a write of it is on its way already
        if (id == open.id)
            lists.push_back(open);
        else if (const auto left = m_left.find(id); left != m_left.end())
            lists.push_back(*left);
    }
    return lists;
}

// A new rescue holds what the rescues it carried held.
void UnsavedLists::rescue(const WishList &open)
{
    // The older rescues are forgotten only once the new one has succeeded, so a failure loses
    // nothing.
    if (m_files.lastFailed(open.id) && m_kept.rescue(open, m_files.baseOf(open.id)))
        forgetCarried(open.id);
    for (auto left = m_left.cbegin(); left != m_left.cend(); ++left) {
        if (left.key() != open.id && m_files.lastFailed(left.key()) &&
            m_kept.rescue(*left, m_files.baseOf(left.key())))
            forgetCarried(left.key());
    }
}

void UnsavedLists::forgetCarried(const QUuid &id)
{
    for (const QString &file : m_carried.take(id))
        m_kept.forget(file);
}
