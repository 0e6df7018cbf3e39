#pragma once

#include "Views/Sheet/SheetContext.h"
#include "Views/WindowRef.h"

#include <QUndoStack>
#include <QWidget>

#include <memory>

class ListStore;
class RootView;
class Services;
class SheetScene;

// The application's one sheet window: frameless and see-through, the paper draws itself. It holds the
// open list's store with the window's undo history, and shows the sheet scene in its root view.
class SheetWindow final : public QWidget {
    Q_OBJECT

public:
    // Name of the bool property of a view that moves its window when dragged.
    static constexpr const char *movesWindowProperty = WindowRef::movesWindowProperty;
    // The sheet width the window opens with, before the shell places it.
    static constexpr double openingSheetWidth = 470;

    // A bare window, holding nothing.
    explicit SheetWindow(QWidget *parent = nullptr);
    // The window on the open list of the services' storage, sized for the opening sheet width.
    explicit SheetWindow(Services &services, QWidget *parent = nullptr);
    ~SheetWindow() override;

    // Present only on a window built on services.
    ListStore *store() const { return m_store.get(); }
    RootView *rootView() const { return m_view; }
    SheetScene *scene() const { return m_scene.get(); }
    QUndoStack &undoStack() { return m_undo; }
    const WindowRef &windowRef() const { return m_windowRef; }

private:
    QUndoStack m_undo;
    WindowRef m_windowRef;
    std::unique_ptr<ListStore> m_store;
    std::unique_ptr<SheetContext> m_context;
    std::unique_ptr<SheetScene> m_scene;
    RootView *m_view = nullptr;
};
