/*
 * Sends edit commands to the focused text field or, failing that, to the undo stack or the paste
 * function, and keeps the attached items enabled to match. Triggering an item calls run(), which
 * asks textField() first; isAvailable() chooses in the same order, and the two must stay in step.
 * Focus changes and the undo stack's signals lead to refresh().
 */
#include "App/EditRouter.h"

#include "App/KeyMonitor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

namespace {

// These are the slot names that QLineEdit, QTextEdit and QPlainTextEdit have in common, so run()
// can call them by name without knowing the field's class.
const char *slotOf(EditRouter::Command command)
{
    switch (command) {
    case EditRouter::Command::undo:
        return "undo";
    case EditRouter::Command::redo:
        return "redo";
    case EditRouter::Command::cut:
        return "cut";
    case EditRouter::Command::copy:
        return "copy";
    case EditRouter::Command::paste:
        return "paste";
    case EditRouter::Command::selectAll:
        return "selectAll";
    }
    return "";
}

} // namespace

EditRouter::EditRouter(QUndoStack *undoStack, std::function<void()> paste, QObject *parent)
    : QObject(parent)
    , m_undo(undoStack)
    , m_paste(std::move(paste))
{
    connect(qApp, &QApplication::focusChanged, this, &EditRouter::refresh);
    if (m_undo) {
        connect(m_undo, &QUndoStack::canUndoChanged, this, &EditRouter::refresh);
        connect(m_undo, &QUndoStack::canRedoChanged, this, &EditRouter::refresh);
    }
}

QWidget *EditRouter::textField()
{
    QWidget *focus = QApplication::focusWidget();
    return KeyMonitor::editsText(focus) ? focus : nullptr;
}

void EditRouter::attach(QAction *item, Command command)
{
    m_items.append({item, command});
    connect(item, &QAction::triggered, this, [this, command] { run(command); });
    item->setEnabled(isAvailable(command));
}

bool EditRouter::isAvailable(Command command) const
{
    // In a field every command counts as available, even with nothing to undo there; the field's
    // own slot then does nothing.
    if (textField())
        return true;
    switch (command) {
    case Command::undo:
        return m_undo && m_undo->canUndo();
    case Command::redo:
        return m_undo && m_undo->canRedo();
    case Command::paste:
        return bool(m_paste);
    // Cut, copy and select all have no target outside a text field.
    default:
        return false;
    }
}

void EditRouter::run(Command command)
{
    if (QWidget *field = textField()) {
        QMetaObject::invokeMethod(field, slotOf(command));
        return;
    }
    if (command == Command::undo && m_undo)
        m_undo->undo();
    else if (command == Command::redo && m_undo)
        m_undo->redo();
    else if (command == Command::paste && m_paste)
        m_paste();
}

void EditRouter::refresh()
{
    for (const auto &[item, command] : m_items) {
        // Items are held by QPointer: an action deleted elsewhere reads as null here and is
        // skipped.
        if (item)
            item->setEnabled(isAvailable(command));
    }
}
