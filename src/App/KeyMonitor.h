#pragma once

#include "Model/Point.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ListStore;
class QKeyEvent;
class QWidget;

// The keys the sheet takes before the menus and the views: Ctrl+V pastes a picture; with a piece
// selected, Delete removes it, Escape deselects and the arrows nudge it. Never while a text field of
// the sheet window has the focus, and never for another window (popovers, dialogs).
class KeyMonitor final : public QObject {
    Q_OBJECT
public:
    struct Decision {
        enum class Kind { none, paste, remove, deselect, nudge };
        Kind kind = Kind::none;
        Point by{0, 0};
        bool operator==(const Decision &) const = default;
    };

    // What a key press does on the sheet; Keypad and group-switch modifiers do not count.
    static Decision decide(int key, Qt::KeyboardModifiers modifiers, bool hasSelection);
    // Whether the widget edits text (its keys are its own).
    static bool editsText(const QWidget *widget);

    // Watches every key press of the application (installs itself on qApp).
    KeyMonitor(QWidget *sheetWindow, ListStore &store, std::function<void()> pasteImage, QObject *parent = nullptr);
    ~KeyMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Decision decisionFor(QObject *watched, const QKeyEvent *event) const;

    QPointer<QWidget> m_window;
    QPointer<ListStore> m_store;
    std::function<void()> m_pasteImage;
};
