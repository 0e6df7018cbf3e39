/*
 * Holds the sheet's passing state and tells listeners of each assignment, along with the animation
 * to use. Changes are made first and signalled after, so a slot reading the state back sees the
 * new value.
 */
#include "Model/SheetState.h"

void SheetState::select(const std::optional<QUuid> &id)
{
    if (id == m_selection)
        return;
    setSelection(id, AnimationSpec::easeOut(0.15));
}

void SheetState::setSelection(const std::optional<QUuid> &selection, const AnimationSpec &animation)
{
    m_selection = selection;
    emit selectionChanged(m_selection, animation);
}

void SheetState::addFresh(const QUuid &id)
{
    m_freshIDs.insert(id);
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
}

void SheetState::removeFresh(const QUuid &id)
{
    m_freshIDs.remove(id);
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
}

void SheetState::addCrumpling(const QSet<QUuid> &ids, const AnimationSpec &animation)
{
    m_crumplingIDs.unite(ids);
    // Sends the whole united set, including pieces already crumpling from an earlier call.
    emit crumplingIDsChanged(m_crumplingIDs, animation);
}

void SheetState::clear(const AnimationSpec &selectionAnimation)
{
    m_crumplingIDs.clear();
    emit crumplingIDsChanged(m_crumplingIDs, AnimationSpec::none());
    m_freshIDs.clear();
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
    // Goes through setSelection, not select, so the signal is emitted even when nothing was
    // selected.
    setSelection(std::nullopt, selectionAnimation);
}

void SheetState::removeCrumpling(const QSet<QUuid> &ids)
{
    // Takes out just these ids; other pieces go on crumpling.
    m_crumplingIDs.subtract(ids);
    emit crumplingIDsChanged(m_crumplingIDs, AnimationSpec::none());
}
