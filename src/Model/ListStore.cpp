/*
 * Holds the open list and is where its changes are published. Commits, undo steps, replacements
 * and typed texts all end in publishList, which sets the list, refreshes the shared snapshot and
 * then emits listChanged. Commits also push an undo step holding the whole previous list, while
 * replacing the list empties the undo stack. Typed texts bypass undo, and restore() keeps them as
 * they are to match. Sounds and journal notes go to the functions given at creation, or else to
 * the application's own.
 */
#include "Model/ListStore.h"

#include "Support/Journal.h"
#include "Support/SoundBoard.h"

#include <QThread>
#include <QUndoStack>
#include <utility>

// ---- Undo ----------------------------------------------------------------------------------------

// One step: the list on the other side of it. Undoing keeps the list it leaves for the redo, and
// redoing keeps the one it leaves for the next undo.
class ListStore::UndoStep final : public QUndoCommand {
public:
    UndoStep(ListStore *store, WishList before, const QString &actionName)
        : m_store(store), m_other(std::move(before))
    {
        setText(actionName);
    }

    void undo() override { swap(); }

    void redo() override
    {
        // QUndoStack::push calls redo() at once, while the list is already showing.
        if (!m_pushed) {
            m_pushed = true; // push() redoes what the commit already did
            return;
        }
        swap();
    }

private:
    // Undo and redo are the same exchange. After a commit from A to B the step holds A: undoing
    // shows A and keeps B, redoing shows B and keeps A.
    void swap()
    {
        if (!m_store)
            return;
        // Copied before restore(), which overwrites m_list.
        WishList leaving = m_store->m_list;
        m_store->restore(std::move(m_other));
        m_other = std::move(leaving);
    }

    // Becomes null by itself when the store is destroyed, so a step left in a longer-lived stack
    // does nothing.
    QPointer<ListStore> m_store;
    WishList m_other;
    bool m_pushed = false;
};

// ---- Creation ------------------------------------------------------------------------------------

ListStore::ListStore(Parts parts, QObject *parent)
    : QObject(parent), m_scheduler(std::move(parts.scheduler)), m_random(std::move(parts.random)),
      m_play(std::move(parts.play)), m_journal(std::move(parts.journal)),
      m_list(parts.list ? *parts.list : WishList::makeNew())
{
    Q_ASSERT(m_scheduler && m_random);
    // Without a list given, m_latest stays unset and ListKeeper::lastWords finds a list with a
    // null id, which it does not rescue.
    if (parts.list) // what shows until a list arrives is none until it is edited
        m_latest->set(std::make_shared<const WishList>(m_list));
}

ListStore::~ListStore()
{
    // The scheduled hiding of a toast must not outlive the store.
    m_scheduler->cancel(m_toastHiding);
}

void ListStore::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    // Qt accepts a new undo limit only on an empty stack, so one that already holds steps keeps
    // its own.
    if (stack && stack->count() == 0 && stack->undoLimit() != undoLevels)
        stack->setUndoLimit(undoLevels);
}

void ListStore::clearUndo()
{
    if (m_undoStack)
        m_undoStack->clear();
}

// ---- Publishing ----------------------------------------------------------------------------------

void ListStore::publishList(WishList list, const AnimationSpec &animation)
{
    // The list and the snapshot are both set before the signal, so a slot that reads the store
    // back finds the new list. The snapshot is a separate constant copy, which later changes to
    // m_list do not touch.
    m_list = std::move(list);
    m_latest->set(std::make_shared<const WishList>(m_list));
    emit listChanged(m_list, animation);
}

void ListStore::play(Sound sound) const
{
    if (m_play) {
        m_play(sound);
        return;
    }
    switch (sound) {
    case Sound::rustle:
        SoundBoard::rustle();
        break;
    case Sound::crumple:
        SoundBoard::crumple();
        break;
    case Sound::boop:
        SoundBoard::boop();
        break;
    }
}

void ListStore::note(const QString &message) const
{
    if (m_journal)
        m_journal(message);
    else
        Journal::note([&] { return message; });
}

// ---- Commits -------------------------------------------------------------------------------------

void ListStore::commit(const QString &actionName, const AnimationSpec &animation,
                       const std::function<void(WishList &)> &mutation)
{
    // The mutation works on a copy, so one that changes nothing leaves no trace: no signal and no
    // empty undo step.
    WishList working = m_list;
    mutation(working);
    if (working == m_list)
        return;
    // The old list is moved out instead of copied; m_list is blank only until publishList fills it
    // on the next line.
    WishList snapshot = std::exchange(m_list, WishList{});
    publishList(std::move(working), animation);
    // Comes after publishing, because the step's first redo() counts on the new list being in
    // place.
    registerUndo(actionName, std::move(snapshot));
}

void ListStore::registerUndo(const QString &actionName, WishList snapshot)
{
    // Without a stack the change stands, but cannot be undone.
    if (!m_undoStack)
        return;
    // The stack takes ownership of the step and drops the steps that were waiting to be redone.
    m_undoStack->push(new UndoStep(this, std::move(snapshot), actionName));
}

void ListStore::restore(WishList restored)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The four texts are typed without undo steps: no step may take them back.
    restored.title = m_list.title;
    // If a gift was moved and the title typed afterwards, undoing the move puts the gift back and
    // leaves the new title.
    restored.greeting = m_list.greeting;
    restored.message = m_list.message;
    restored.signature = m_list.signature;
    const AnimationSpec spring = AnimationSpec::spring(0.42, 0.8);
    publishList(std::move(restored), spring);
    // The selected gift may not exist in the restored list.
    m_sheet.setSelection(std::nullopt, spring);
}

void ListStore::replace(WishList list, Replacing how)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Steps hold whole lists: one kept from before would put the former list back over the new
    // one.
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    switch (how) {
    case Replacing::another:
        // The sheet's state belongs to the list that leaves, so it is cleared before the new list
        // is announced.
        m_sheet.clear(spring);
        publishList(std::move(list), spring);
        play(Sound::rustle);
        return;
    case Replacing::merged:
        // The same list with changes taken in: the selection survives if its gift is still there.
        // This is checked before the list is moved away below.
        if (const std::optional<QUuid> selected = m_sheet.selection(); selected && !list.holds(*selected))
            m_sheet.setSelection(std::nullopt, spring);
        publishList(std::move(list), spring);
        return;
    // As for another list, but without animation or sound; used when the cloud folder was
    // switched.
    case Replacing::quietly:
        m_sheet.clear(AnimationSpec::none());
        publishList(std::move(list), AnimationSpec::none());
        return;
    }
}

// ---- Direct assignments --------------------------------------------------------------------------

void ListStore::setDropTargeted(bool targeted)
{
    m_isDropTargeted = targeted;
    // Emitted on each call, even when the value stays the same.
    emit isDropTargetedChanged(m_isDropTargeted);
}

void ListStore::setText(ListText which, const QString &text)
{
    // Goes round commit(), so typing adds no undo step; restore() relies on this when it carries
    // the current texts over.
    WishList list = m_list;
    switch (which) {
    case ListText::title:
        list.title = text;
        break;
    case ListText::greeting:
        list.greeting = text;
        break;
    case ListText::message:
        list.message = text;
        break;
    case ListText::signature:
        list.signature = text;
        break;
    }
    publishList(std::move(list), AnimationSpec::none());
}
