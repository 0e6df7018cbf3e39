/*
 * Works out from the window's geometry where the sheet and the tool bar lie, and saves the result
 * as JSON. The sheet and bar values are calculated, not read from widgets, so the constants in
 * positions() must match the real layout. An event filter calls writeNow() on each move or resize,
 * which passes the current geometry to write().
 */
#include "App/LayoutProbe.h"

#include "Model/Sheet.h"
#include "Platform/FileSystem.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr double aspect = 1.4133333333333333;

} // namespace

QJsonObject LayoutProbe::positions(const QRectF &f, const QRectF &firstScreen)
{
    const double top = f.y() - firstScreen.y();
    // The widest sheet that fits both ways, but at least 120. A 456 by 700 window allows 444.3 by
    // height and 400 by width, so s is 400; the sheet then starts 28 from the window's left edge
    // and barreY is top + 565.33 + 20.
    const double s = std::max(120.0, std::min((f.height() - 72) / aspect, f.width() - 56));
    QJsonObject object;
    object.insert(QStringLiteral("fenetreX"), f.x());
    object.insert(QStringLiteral("fenetreY"), top);
    object.insert(QStringLiteral("fenetreLargeur"), f.width());
    object.insert(QStringLiteral("fenetreHauteur"), f.height());
    object.insert(QStringLiteral("feuilleX"), (f.width() - s) * 0.5 + f.x());
    object.insert(QStringLiteral("feuilleY"), 22 + top);
    object.insert(QStringLiteral("echelle"), s / Sheet::width);
    object.insert(QStringLiteral("barreX"), f.width() * 0.5 + f.x());
    object.insert(QStringLiteral("barreY"), top + aspect * s + 20);
    return object;
}

bool LayoutProbe::write(const QString &path, const QRectF &window, const QRectF &firstScreen)
{
    if (path.isEmpty())
        return false;
    // A relative path is resolved against the current directory at each write.
    return FileSystem::writeAtomically(
        QDir::current().absoluteFilePath(path),
        QJsonDocument(positions(window, firstScreen)).toJson(QJsonDocument::Indented), nullptr,
        FileSystem::Origin::chosen);
}

QString LayoutProbe::pathFromEnvironment()
{
    return qEnvironmentVariable("HOLLYQUILL_POSITIONS");
}

LayoutProbe::LayoutProbe(const QString &path, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_window(window)
{
    if (!m_path.isEmpty() && window)
        window->installEventFilter(this);
}

void LayoutProbe::writeNow()
{
    if (m_path.isEmpty() || !m_window)
        return;
    QScreen *first = QGuiApplication::primaryScreen();
    // Falls back to the first listed screen when no primary one is reported.
    if (!first && !QGuiApplication::screens().isEmpty())
        first = QGuiApplication::screens().first();
    if (!first)
        return;
    write(m_path, m_window->geometry(), first->geometry());
}

bool LayoutProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        writeNow();
    // The event is only observed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}
