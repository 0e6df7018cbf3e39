/*
 * Filters the whole application's events and turns some key presses in the sheet window into
 * changes of the store. A key comes through eventFilter() first as a ShortcutOverride, which is
 * only claimed, then as a KeyPress, which acts. Both passes ask decisionFor(), which checks window
 * and focus before handing the key to the stateless decide(), so they agree as long as focus and
 * selection stay the same in between.
 */
#include "App/KeyMonitor.h"

#include "Model/ListStore.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr double step = 2;
constexpr double shiftStep = 12;

} // namespace

KeyMonitor::Decision KeyMonitor::decide(int key, Qt::KeyboardModifiers modifiers, bool hasSelection)
{
    using Kind = Decision::Kind;
    // The paste test compares for equality, so a stray group-switch bit would make Ctrl+V miss,
    // while Ctrl+Shift+V must still be refused.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key == Qt::Key_V && modifiers == Qt::ControlModifier)
        return {Kind::paste, {0, 0}};
    // Paste is decided above because it needs no selection. An empty Decision has kind none, which
    // lets the event go on to its usual receiver.
    if (!hasSelection)
        return {};
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return {Kind::remove, {0, 0}};
    case Qt::Key_Escape:
        return {Kind::deselect, {0, 0}};
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return {};
        const double s = (modifiers & Qt::ShiftModifier) ? shiftStep : step;
        // y grows downwards: Shift+Up gives {0, -12}, a plain Right {2, 0}.
        const Point by = key == Qt::Key_Left    ? Point{-s, 0}
                         : key == Qt::Key_Right ? Point{s, 0}
                         : key == Qt::Key_Down  ? Point{0, s}
                                                : Point{0, -s};
        return {Kind::nudge, by};
    }
    default:
        return {};
    }
}

bool KeyMonitor::editsText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    // Catches editors outside the four classes above: a widget that currently accepts input-method
    // text is taken to be one.
    return widget->testAttribute(Qt::WA_InputMethodEnabled) &&
           widget->inputMethodQuery(Qt::ImEnabled).toBool();
}

KeyMonitor::KeyMonitor(QWidget *sheetWindow, ListStore &store, std::function<void()> pasteImage, QObject *parent)
    : QObject(parent)
    , m_window(sheetWindow)
    , m_store(&store)
    , m_pasteImage(std::move(pasteImage))
{
    qApp->installEventFilter(this);
}

KeyMonitor::~KeyMonitor()
{
    // qApp is null once the application object is gone, which can happen before this object is
    // destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

KeyMonitor::Decision KeyMonitor::decisionFor(QObject *watched, const QKeyEvent *event) const
{
    const auto *widget = qobject_cast<const QWidget *>(watched);
    // The filter on qApp also sees the key on its way through the QWindow; accepting widgets only
    // keeps one press from acting twice. The QPointers turn null when the window or the store
    // dies.
    if (!m_window || !m_store || !widget || widget->window() != m_window)
        return {};
    if (editsText(QApplication::focusWidget()))
        return {};
    return decide(event->key(), event->modifiers(), m_store->sheet().selection().has_value());
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    using Kind = Decision::Kind;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys taken here must not fire a shortcut first (the "Coller" item has Ctrl+V too).
        if (decisionFor(watched, static_cast<QKeyEvent *>(event)).kind != Kind::none) {
            // An accepted override makes Qt send the key as an ordinary KeyPress instead of firing
            // a shortcut.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const Decision decision = decisionFor(watched, static_cast<QKeyEvent *>(event));
    switch (decision.kind) {
    case Kind::none:
        return false;
    case Kind::paste:
        if (m_pasteImage)
            m_pasteImage();
        break;
    case Kind::remove:
        m_store->deleteSelection();
        break;
    case Kind::deselect:
        m_store->sheet().select(std::nullopt);
        break;
    case Kind::nudge:
        m_store->nudgeSelection(decision.by);
        break;
    }
    return true;
}
