#pragma once

#include "App/SheetWindow.h"

#include <QPointer>

#include <memory>

class AppDelegate;
class ListKeeper;
class ListStore;
class PictureImport;
class Services;
class SheetScene;
struct SheetContext;

// The running application's sheet: the store on the open list and its keeper, what the sheet's items work with
// (the services' clock, timers, pictures and preferences, the sound board, the journal), the sheet
// scene, and the delegate that owns the sheet window and shows it. Built once, after the services.
class SheetApp final {
public:
    explicit SheetApp(Services &services);
    ~SheetApp();
    SheetApp(const SheetApp &) = delete;
    SheetApp &operator=(const SheetApp &) = delete;

    // Hands the window to the delegate, which frames it and fades it in; once.
    void show(bool pinned);

    ListStore &store() const { return *m_store; }
    ListKeeper &keeper() const { return *m_keeper; }
    PictureImport &pictures() const { return *m_pictures; }
    AppDelegate &delegate() const { return *m_delegate; }
    SheetContext &context() const { return *m_context; }
    SheetScene &scene() const { return *m_scene; }
    SheetWindow *window() const { return m_window.data(); }

private:
    std::unique_ptr<ListStore> m_store;
    std::unique_ptr<ListKeeper> m_keeper;
    std::unique_ptr<PictureImport> m_pictures;
    std::unique_ptr<SheetContext> m_context;
    std::unique_ptr<SheetScene> m_scene;
    std::unique_ptr<AppDelegate> m_delegate; // goes first: the window works on the scene and context
    QPointer<SheetWindow> m_window;          // the delegate's once shown
    bool m_shown = false;
};
