#include "App/SheetWindow.h"

#include "Views/RootView.h"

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
        host.opacity = [root = QPointer<QGraphicsObject>(m_view->root())](double value) {
            if (root)
                root->setOpacity(value);
        };
    }
    return host;
}
