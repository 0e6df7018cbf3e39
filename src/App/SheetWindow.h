#pragma once

#include "App/AppDelegate.h"
#include "Views/Shared/WindowRef.h"

#include <QMenu>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>


class RootView;
class SheetScene;
struct SheetContext;

// The application's one sheet window: frameless and see-through, the paper draws itself. Its content
// is the root view on the sheet scene; it keeps the window's undo history.
class SheetWindow final : public QWidget {
    Q_OBJECT

public:
    // Name of the bool property of a view that moves its window when dragged.
    static constexpr const char *movesWindowProperty = WindowRef::movesWindowProperty;

    // A bare window, without content.
    explicit SheetWindow(QWidget *parent = nullptr);
    // The window showing scene, whose items move and resize the window that window refers to. The
    // scene, the context and the reference outlive the window.
    SheetWindow(SheetScene &scene, SheetContext &context, const WindowRef &window, QWidget *parent = nullptr);

    // None on a bare window.
    RootView *rootView() const { return m_view; }
    SheetContext *context() const { return m_context; }
    QUndoStack &undoStack() { return m_undo; }
    // What the shell takes over: the window itself, its view, the context, the undo stack and the
    // opacity of the whole content.
    AppDelegate::SheetHost host();

    // The menu a right-click on the see-through margin around the paper opens; not owned.
    void setMarginMenu(QMenu *menu);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QUndoStack m_undo;
    SheetContext *m_context = nullptr;
    RootView *m_view = nullptr;
    QPointer<QMenu> m_marginMenu;
};
