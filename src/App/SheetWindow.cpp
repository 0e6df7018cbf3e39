#include "App/SheetWindow.h"

#include "App/Services.h"
#include "Model/ListStore.h"
#include "Support/Journal.h"
#include "Support/SoundBoard.h"
#include "Views/RootView.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/SheetLayout.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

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

SheetWindow::SheetWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Hollyquill"));
    m_windowRef.setWindow(this);
}

SheetWindow::SheetWindow(Services &services, QWidget *parent) : SheetWindow(parent)
{
    m_store = std::make_unique<ListStore>(services.storeServices());
    m_store->setUndoStack(&m_undo);
    m_context = std::make_unique<SheetContext>(SheetContext{
        *m_store, services.imageCache(), services.scheduler(), services.frameClock(), &services.preferences(),
        play, [](const QString &line) { Journal::note([&line] { return line; }); }, &services.sheetVisibility(),
        &services.motionPreference()});
    m_scene = std::make_unique<SheetScene>(*m_context);
    m_view = new RootView(*m_scene, *m_context, m_windowRef, false, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    using namespace SheetLayout;
    const double w = openingSheetWidth;
    resize(int(std::lround(w + sides)), int(std::ceil(aspect * w + top + bottom)));
}

SheetWindow::~SheetWindow()
{
    // The view goes before the scene and the context it works on.
    delete m_view;
}
