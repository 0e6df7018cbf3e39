#pragma once

#include "Model/AnimationSpec.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

// What the sheet shows for the moment and never saves: the selected piece, the pieces still making
// their entrance and those crumpling on their way out. Shared by the store and the views; each
// value has its own change signal, emitted on every assignment. GUI thread only.
class SheetState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QUuid> &selection() const { return m_selection; }
    const QSet<QUuid> &freshIDs() const { return m_freshIDs; }
    const QSet<QUuid> &crumplingIDs() const { return m_crumplingIDs; }

    // A tap or a click elsewhere; nothing happens when it is already so.
    void select(const std::optional<QUuid> &id);
    // Assigns the selection with the animation the views should use.
    void setSelection(const std::optional<QUuid> &selection, const AnimationSpec &animation);
    // A new piece makes its entrance; an entrance has ended.
    void addFresh(const QUuid &id);
    void removeFresh(const QUuid &id);
    void addCrumpling(const QSet<QUuid> &ids, const AnimationSpec &animation);
    void removeCrumpling(const QSet<QUuid> &ids);
    // Another list is open: nothing crumples, nothing enters, nothing is selected.
    void clear(const AnimationSpec &selectionAnimation);

signals:
    void selectionChanged(const std::optional<QUuid> &selection, const AnimationSpec &animation);
    void freshIDsChanged(const QSet<QUuid> &ids, const AnimationSpec &animation);
    void crumplingIDsChanged(const QSet<QUuid> &ids, const AnimationSpec &animation);

private:
    std::optional<QUuid> m_selection;
    QSet<QUuid> m_freshIDs;
    QSet<QUuid> m_crumplingIDs;
};
