#include "Model/ListStore.h"

#include "Support/Journal.h"
#include "Model/ImageCache.h"
#include "Model/Storage.h"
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
        if (!m_pushed) {
            m_pushed = true; // push() redoes what the commit already did
            return;
        }
        swap();
    }

private:
    void swap()
    {
        if (!m_store)
            return;
        WishList leaving = m_store->m_list;
        m_store->restore(std::move(m_other));
        m_other = std::move(leaving);
    }

    QPointer<ListStore> m_store;
    WishList m_other;
    bool m_pushed = false;
};

// ---- Creation ------------------------------------------------------------------------------------

ListStore::ListStore(Parts parts, QObject *parent)
    : QObject(parent), m_storage(parts.storage), m_scheduler(std::move(parts.scheduler)),
      m_random(std::move(parts.random)), m_play(std::move(parts.play)), m_journal(std::move(parts.journal)),
      m_images(parts.images), m_arrivals(ListArrivals::Parts{parts.images, std::move(parts.readPictures),
                                                             [self = QPointer<ListStore>(this)](int by) {
                                                                 if (self)
                                                                     self->changeBusyCount(by);
                                                             },
                                                             this})
{
    Q_ASSERT(m_storage && m_images && m_scheduler && m_random);
    m_list = m_storage->loadCurrent();
    returnRescued();
    m_latest->set(std::make_shared<const WishList>(m_list));
    m_storage->setOnWritten([self = QPointer<ListStore>(this)](const Storage::WriteOutcome &outcome) {
        if (self)
            self->written(outcome);
    });
}

ListStore::~ListStore()
{
    m_storage->setOnWritten({});
    m_scheduler->cancel(m_autosave);
    m_scheduler->cancel(m_toastHiding);
}

void ListStore::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    if (stack && stack->count() == 0 && stack->undoLimit() != undoLevels)
        stack->setUndoLimit(undoLevels);
}

ImageCache &ListStore::images() const
{
    return *m_images;
}

// ---- Publishing ----------------------------------------------------------------------------------

void ListStore::publishList(WishList list, const AnimationSpec &animation)
{
    m_list = std::move(list);
    announceList(animation);
}

void ListStore::announceList(const AnimationSpec &animation)
{
    m_latest->set(std::make_shared<const WishList>(m_list));
    emit listChanged(m_list, animation);
    scheduleAutosave();
}

// Every assignment restarts the wait; the latest list is saved once it ends.
void ListStore::scheduleAutosave()
{
    m_scheduler->cancel(m_autosave);
    m_autosave = m_scheduler->schedule(
        autosaveDelay,
        [self = QPointer<ListStore>(this)] {
            if (!self)
                return;
            Q_ASSERT(QThread::currentThread() == self->thread());
            self->m_autosave = 0;
            if (self->m_arrivals.holdsSaves()) // the list of the folder just moved to is on its way
                self->scheduleAutosave();
            else
                self->persist(self->m_list);
        },
        Qt::PreciseTimer);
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
    WishList working = m_list;
    mutation(working);
    if (working == m_list)
        return;
    WishList snapshot = std::exchange(m_list, WishList{});
    publishList(std::move(working), animation);
    registerUndo(actionName, std::move(snapshot));
}

void ListStore::registerUndo(const QString &actionName, WishList snapshot)
{
    if (!m_undoStack)
        return;
    m_undoStack->push(new UndoStep(this, std::move(snapshot), actionName));
}

void ListStore::restore(WishList restored)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The four texts are typed without undo steps: no step may take them back.
    restored.title = m_list.title;
    restored.greeting = m_list.greeting;
    restored.message = m_list.message;
    restored.signature = m_list.signature;
    const AnimationSpec spring = AnimationSpec::spring(0.42, 0.8);
    publishList(std::move(restored), spring);
    m_sheet.setSelection(std::nullopt, spring);
}

std::optional<WishList> ListStore::base() const
{
    return m_storage->base(m_list.id);
}

// ---- Direct assignments --------------------------------------------------------------------------

void ListStore::setDropTargeted(bool targeted)
{
    m_isDropTargeted = targeted;
    emit isDropTargetedChanged(m_isDropTargeted);
}

void ListStore::setText(ListText which, const QString &text)
{
    switch (which) {
    case ListText::title:
        m_list.title = text;
        break;
    case ListText::greeting:
        m_list.greeting = text;
        break;
    case ListText::message:
        m_list.message = text;
        break;
    case ListText::signature:
        m_list.signature = text;
        break;
    }
    announceList(AnimationSpec::none());
}
