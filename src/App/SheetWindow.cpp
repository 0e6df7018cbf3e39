/*
 * Builds the sheet window around a root view and hands its parts to the shell through host(). A
 * window from the first constructor has neither view nor context, so the later methods test the
 * view before using it.
 */
#include "App/SheetWindow.h"

#include "Views/RootView.h"

#include <QContextMenuEvent>
#include <QVBoxLayout>

SheetWindow::SheetWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

SheetWindow::SheetWindow(SheetScene &scene, SheetContext &context, const WindowRef &window, QWidget *parent)
    : SheetWindow(parent)
{
    m_context = &context;
    m_view = new RootView(scene, context, window, false, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

AppDelegate::SheetHost SheetWindow::host()
{
    AppDelegate::SheetHost host;
    host.window = this;
    host.view = m_view;
    host.context = m_context;
    host.undoStack = &m_undo;
    if (m_view) {
        // The callback keeps a guarded pointer to the root item, so a call made after that item is
        // destroyed does nothing.
        host.opacity = [root = QPointer<QGraphicsObject>(m_view->root())](double value) {
            if (root)
                root->setOpacity(value);
        };
    }
    return host;
}

void SheetWindow::setMarginMenu(QMenu *menu)
{
    m_marginMenu = menu;
}

void SheetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The paper's own right-clicks are its items'; only the margin around it opens the menus.
    const bool onPaper = m_view && m_view->placement().rect.contains(m_view->viewport()->mapFrom(this, event->pos()));
    // A menu deleted since it was set reads as null here, and the click is then left unhandled.
    if (!m_marginMenu || !m_view || onPaper) {
        event->ignore();
        return;
    }
    m_marginMenu->popup(event->globalPos());
    event->accept();
}
