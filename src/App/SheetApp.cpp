/*
 * Wires up the sheet from the inside out: the store, then the keeper and the picture import that
 * work on it, then the context that gathers these with the services, and last the scene, the
 * delegate and the window built on that context. The window belongs to this object until show()
 * hands it to the delegate, and the destructor follows that ownership. The services are borrowed
 * throughout and must outlive the sheet.
 */
#include "App/SheetApp.h"

#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Platform/DesktopServices.h"
#include "Support/Journal.h"
#include "Support/Langue.h"
#include "Support/SoundBoard.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QPointer>
#include <QUrl>

namespace {

// The switch has no default, so a compiler can warn when a new sound is left out; a value not
// listed plays nothing.
void play(SheetSound sound)
{
    switch (sound) {
    case SheetSound::snip: SoundBoard::snip(); break;
    case SheetSound::tap: SoundBoard::tap(); break;
    case SheetSound::rustle: SoundBoard::rustle(); break;
    case SheetSound::crumple: SoundBoard::crumple(); break;
    case SheetSound::pop: SoundBoard::system(QStringLiteral("Pop"), 0.45f); break;
    }
}

} // namespace

SheetApp::SheetApp(Services &services)
    : m_store(std::make_unique<ListStore>(services.storeParts()))
    , m_keeper(std::make_unique<ListKeeper>(services.keeperParts(*m_store)))
    , m_pictures(std::make_unique<PictureImport>(*m_store, services.imageCache(), services.scheduler(),
                                                 services.importParts()))
{
    // Designated initialisers must stay in the order of the struct's fields. The store and its
    // sheet are built by now, and they outlive the context.
    m_context = std::make_unique<SheetContext>(SheetContext{
        .store = *m_store,
        .sheet = m_store->sheet(),
        .images = services.imageCache(),
        .scheduler = services.scheduler(),
        .clock = services.frameClock(),
        .looks = services.looks(),
        .preferences = &services.preferences(),
        .play = play,
        .visibility = &services.sheetVisibility(),
        .motion = &services.motionPreference(),
        .pictures = m_pictures.get(),
        .keeper = m_keeper.get(),
    });
    if (Journal::isOn()) // off, the views build no journal lines at all
        m_context->journal = &Journal::line;
    // The failure callback may run after the store is gone: the journal line is still written, and
    // only the toast is skipped. The desktop services are held by shared pointer.
    m_context->openLink = [desktop = services.desktopServices(),
                           store = QPointer<ListStore>(m_store.get())](const QUrl &address) {
        desktop->openLink(address, [store, address] {
            Journal::line(QStringLiteral("lien : impossible à ouvrir : ") + address.toString());
            if (store)
                store->showToast(Langue::texte(QStringLiteral("Je n'arrive pas à ouvrir le lien 😕")));
        });
    };

    m_scene = std::make_unique<SheetScene>(*m_context);
    m_delegate = std::make_unique<AppDelegate>(AppDelegate::Parts{*m_store, services.frameClock(), services.settings()});
    auto *window = new SheetWindow(*m_scene, *m_context, m_delegate->windowRef());
    // Set after the window is built, since the editor opens over it. The closure lives inside the
    // context it points to, and the QPointer turns null if the window goes first.
    m_context->editLabel = [context = m_context.get(), window = QPointer<QWidget>(window)](const QUuid &giftId,
                                                                                      QRect anchorGlobal) {
        LabelEditor::open(*context, giftId, anchorGlobal, window);
    };
    RootView *view = window->rootView();
    Tutorial &tutorial = services.tutorial();
    // visibleChanged tells only later changes, so the present state is set by hand.
    view->setTutorialVisible(tutorial.isVisible());
    view->setTutorialLayer(new TutorialOverlay(tutorial, services.frameClock()));
    QObject::connect(&tutorial, &Tutorial::visibleChanged, view,
                     [view](bool visible) { view->setTutorialVisible(visible); });
    m_window = window;
}

SheetApp::~SheetApp()
{
    // A window never shown has no other owner; it goes before the delegate whose windowRef() it
    // was built with. Deleting a null pointer does nothing.
    if (!m_shown)
        delete m_window.data();
    m_delegate.reset();
}

void SheetApp::show(bool pinned)
{
    // A second call does nothing, nor does one made after the window was destroyed.
    if (m_shown || !m_window)
        return;
    m_shown = true;
    AppDelegate::SheetHost host = m_window->host();
    host.pinned = pinned;
    // The plain pointer holds because the keeper is declared before the delegate and so outlives
    // it.
    host.whenReady = [keeper = m_keeper.get()](std::function<void()> ready) { keeper->whenLaunched(std::move(ready)); };
    m_delegate->makeWindow(std::move(host));
}
