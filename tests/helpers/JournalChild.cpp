// Runs one journal scenario in a process of its own: the journal is on or off for a whole run.
// Usage: journal_child <scenario>; HOLLYQUILL_JOURNAL names the file. Exit code 0 when the scenario's
// own checks hold.
#include "App/Application.h"
#include "App/Diagnostics.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "Support/Journal.h"
#include "Support/SerialQueue.h"
#include "Views/Tutorial/Tutorial.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

double fakeNow = 100.0;
double fakeClock()
{
    return fakeNow;
}

int failures = 0;
void check(bool ok, const char *what)
{
    if (!ok) {
        QTextStream(stderr) << "échec : " << what << '\n';
        ++failures;
    }
}

// Many lines right before the end, so a lost tail shows.
void noteMany()
{
    for (int i = 0; i < 20000; ++i)
        Journal::note([i] { return QStringLiteral("ligne ") + QString::number(i); });
}

int lines()
{
    // What printf makes of a number in this run's C locale.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    QTextStream(stdout) << printed << '\n';

    Journal::note([] { return QStringLiteral("première"); });
    Journal::note([] { return QStringLiteral("deux\nlignes « accentuées »"); });

    Journal::setClock(fakeClock);
    // Binary-exact steps: at the threshold is journaled, below it is not.
    const int seven = Journal::timed(QStringLiteral("au seuil"), 0.25, [] {
        fakeNow += 0.25;
        return 7;
    });
    check(seven == 7, "timed rend le résultat");
    Journal::timed(QStringLiteral("sous le seuil"), 0.25, [] { fakeNow += 0.125; });
    Journal::timed(QStringLiteral("seuil zéro"), 0.0, [] {});
    QString text = QStringLiteral("abc");
    QString &same = Journal::timed(QStringLiteral("lent"), 1.0, [&text]() -> QString & {
        fakeNow += 1.5;
        return text;
    });
    check(&same == &text, "timed rend la référence");
    Journal::setClock(nullptr);
    Journal::flush();
    return 0;
}

// A message that takes a while to build: its entry keeps the time of the call.
int slowMessage()
{
    qint64 started = 0;
    Journal::note([&started] {
        started = QDateTime::currentMSecsSinceEpoch();
        while (QDateTime::currentMSecsSinceEpoch() < started + 50) {
        }
        return QStringLiteral("longue à écrire");
    });
    Journal::flush();
    QTextStream(stdout) << started << '\n';
    return 0;
}

int off()
{
    bool built = false;
    Journal::note([&built] {
        built = true;
        return QString();
    });
    check(!built, "message construit");
    check(!Journal::isOn(), "journal allumé");
    return 0;
}

int quitting()
{
    SerialQueue watch;
    Diagnostics::start(watch);
    QTimer::singleShot(0, [] {
        noteMany();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::_Exit(failures); // no exit handlers: only the drain at quit can save the tail
}

// The GUI thread held 0.4 s: the watchdog tells it. Its queue then ends with the scenario, the
// GUI thread no longer answering: the watchdog must end with it, or the process never exits.
int busy()
{
    SerialQueue watch;
    Diagnostics::start(watch);
    QTimer::singleShot(50, [] { QThread::msleep(400); });
    QTimer::singleShot(700, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return 0;
}

int exiting()
{
    noteMany();
    return 0; // the drain at exit saves the tail
}

// Where a window's top left lies on the screen, for the test to place the clicks.
void printOrigin(const char *name, const QWindow *window)
{
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    QTextStream(stdout) << name << ' ' << origin.x() << ' ' << origin.y() << '\n';
}

int clicks()
{
    SerialQueue watch;
    Diagnostics::start(watch);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTextStream(stdout) << "ecran " << screen.x() << ' ' << screen.y() << ' ' << screen.width() << ' '
                        << screen.height() << '\n';

    QWidget window;
    window.setWindowTitle(QStringLiteral("Ma feuille"));
    window.setGeometry(100, 120, 300, 200);
    auto *button = new QPushButton(QStringLiteral("Ok"), &window);
    button->setGeometry(10, 10, 80, 30);
    window.show();
    window.activateWindow();
    check(QTest::qWaitForWindowActive(&window), "fenêtre active");
    printOrigin("fenetre", window.windowHandle());

    QWindow *handle = window.windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(400, 50));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(400, 50));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(200, 150));

    SheetWindow sheet;
    sheet.setWindowTitle(QStringLiteral("Feuille"));
    sheet.setGeometry(500, 100, 100, 100);
    sheet.show();
    check(QTest::qWaitForWindowExposed(&sheet), "feuille exposée");
    printOrigin("feuille", sheet.windowHandle());
    QTest::mouseClick(sheet.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    sheet.setProperty(SheetWindow::movesWindowProperty, true);
    QTest::mouseClick(sheet.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));

    QWindow bare;
    bare.setGeometry(0, 0, 50, 50);
    bare.show();
    check(QTest::qWaitForWindowExposed(&bare), "fenêtre nue exposée");
    printOrigin("nue", &bare);
    QTest::mouseClick(&bare, Qt::LeftButton, {}, QPoint(10, 10));

    Journal::flush();
    return 0;
}

int views()
{
    QWidget window;
    window.resize(400, 300);
    // A chain nine views deep.
    QWidget *parent = &window;
    for (int depth = 1; depth <= 8; ++depth) {
        auto *child = new QWidget(parent);
        child->setObjectName(QString::number(depth));
        child->setGeometry(5, 6, 300 - depth * 10, 200 - depth * 10);
        parent = child;
    }
    auto *label = new QLabel(QStringLiteral("x"), &window);
    label->setGeometry(10, 250, 40, 20);
    label->setProperty(SheetWindow::movesWindowProperty, true);
    label->hide();

    auto *view = new QGraphicsView(&window);
    view->setGeometry(320, 0, 80, 80);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scene = new QGraphicsScene(0, 0, 80, 80, view);
    view->setScene(scene);
    QGraphicsRectItem *item = scene->addRect(10, 20, 30, 40, QPen(Qt::NoPen));
    auto *dot = new QGraphicsEllipseItem(12, 22, 4, 4, item);
    dot->setPen(Qt::NoPen);
    dot->hide();
    window.show();
    check(QTest::qWaitForWindowExposed(&window), "fenêtre exposée");

    Diagnostics::describeViews(nullptr, QStringLiteral("aucune"));
    Diagnostics::describeViews(&window, QStringLiteral("essai"));
    Journal::flush();
    return 0;
}

// The application's start-up on HOLLYQUILL_DOSSIER, run for 3.5 s (less when a demonstration ends
// it); prints whether the tour was marked seen and is shown at the end.
int launching()
{
    Services services;
    Application application(services);
    QTimer::singleShot(0, &application, &Application::didFinishLaunching);
    QTimer::singleShot(3500, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const Tutorial &tutorial = services.tutorial();
    QTextStream(stdout) << QStringLiteral("tutoriel vu %1 montré %2\n")
                               .arg(int(tutorial.seen()))
                               .arg(int(tutorial.isVisible()));
    Journal::flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    const std::map<QString, std::function<int()>> scenarios{
        {QStringLiteral("lignes"), lines},      {QStringLiteral("eteint"), off},
        {QStringLiteral("quitter"), quitting},  {QStringLiteral("sortie"), exiting},
        {QStringLiteral("clics"), clicks},      {QStringLiteral("vues"), views},
        {QStringLiteral("heure"), slowMessage}, {QStringLiteral("lancement"), launching},
        {QStringLiteral("occupee"), busy},
    };
    const auto found = argc > 1 ? scenarios.find(QString::fromLocal8Bit(argv[1])) : scenarios.end();
    if (found == scenarios.end())
        return 64;
    const int code = found->second();
    return code ? code : failures;
}
