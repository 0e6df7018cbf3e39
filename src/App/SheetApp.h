#pragma once

#include <memory>

class AppDelegate;
class ListStore;
class QSettings;
class Services;
class SheetScene;
struct SheetContext;

// The running application's sheet: the store on the open list, what the sheet's items work with
// (the services' clock, timers, pictures and preferences, the sound board, the journal), the sheet
// scene, and the delegate that owns the sheet window and shows it. Built once, after the services.
class SheetApp final {
public:
    explicit SheetApp(Services &services);
    ~SheetApp();
    SheetApp(const SheetApp &) = delete;
    SheetApp &operator=(const SheetApp &) = delete;

    ListStore &store() const { return *m_store; }
    AppDelegate &delegate() const { return *m_delegate; }

private:
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<ListStore> m_store;
    std::unique_ptr<SheetContext> m_context;
    std::unique_ptr<SheetScene> m_scene;
    std::unique_ptr<AppDelegate> m_delegate; // goes first: the window works on the scene and context
};
