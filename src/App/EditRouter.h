#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QUndoStack;
class QWidget;

// The "Édition" items: a focused text field takes them (its own undo, cut, copy, paste, select all);
// otherwise undo and redo go to the sheet's undo stack and paste to the application's paste.
class EditRouter final : public QObject {
    Q_OBJECT
public:
    enum class Command { undo, redo, cut, copy, paste, selectAll };

    EditRouter(QUndoStack *undoStack, std::function<void()> paste, QObject *parent = nullptr);

    // The item that runs command; its enabled state follows the focus and the undo stack.
    void attach(QAction *item, Command command);
    void run(Command command);
    bool isAvailable(Command command) const;
    // Refreshes every attached item.
    void refresh();

private:
    static QWidget *textField();

    QPointer<QUndoStack> m_undo;
    std::function<void()> m_paste;
    QList<QPair<QPointer<QAction>, Command>> m_items;
};
