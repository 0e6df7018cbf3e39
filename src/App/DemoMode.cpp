/*
 * Runs a script as a chain of single-shot timers on the event loop: a step does its work, then
 * passes the next one to after(), so the interface stays alive in between. Control goes from
 * start() through importPicture() and waitForFirstGift() to the remaining pictures, then
 * addStickers() and finish(). Lines logged on the way collect in m_report, which finish() saves
 * near the end. What the script needs from the window or the application comes through m_hooks,
 * whose functions may each be empty.
 */
#include "App/DemoMode.h"

#include "App/DemoReport.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Platform/FileSystem.h"

#include <QProcessEnvironment>
#include <QBuffer>
#include <QTimer>

#include <cmath>

QString DemoMode::outputFolder()
{
    static const QString folder = QProcessEnvironment::systemEnvironment().value(QStringLiteral("HOLLYQUILL_DEMO"));
    return folder;
}

DemoMode::DemoMode(ListStore &store, PictureImport &import, const QString &output, const QStringList &pictures, Hooks hooks,
                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_import(import)
    , m_output(output)
    , m_pictures(pictures)
    , m_hooks(std::move(hooks))
{
}

void DemoMode::start()
{
    // A second run would interleave with the first and overwrite m_giftsBefore and m_sinceImport,
    // which both chains would share.
    if (m_started)
        return;
    m_started = true;
    QDir().mkpath(m_output.absolutePath());
    log(QStringLiteral("%1 image(s) à découper").arg(m_pictures.size()));
    // The capture precedes the first import in the same callback, so it shows the sheet as the run
    // found it.
    after(m_timing.beforeFirstCapture, [this] {
        captureWindow(QStringLiteral("1-feuille-vide.png"));
        importPicture(0);
    });
}

void DemoMode::log(const QString &line)
{
    // The report keeps the bare line; the prefix goes to the print hook alone.
    m_report << line;
    if (m_hooks.print)
        m_hooks.print(DemoReport::stdoutPrefix() + line);
}

void DemoMode::after(double seconds, std::function<void()> next)
{
    // With this as context, a pending step is dropped when the object dies, so its lambda never
    // runs on a dead this. 0.75 s becomes 750 ms.
    QTimer::singleShot(std::chrono::milliseconds(qint64(std::llround(seconds * 1000))), this, std::move(next));
}

void DemoMode::captureWindow(const QString &name)
{
    // A missing hook, no image and a null image all end the same way: a warning in the report, and
    // the script goes on.
    const std::optional<QImage> image = m_hooks.capture ? m_hooks.capture() : std::nullopt;
    if (!image || image->isNull()) {
        log(QStringLiteral("⚠️ capture de la fenêtre impossible (%1)").arg(name));
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && image->save(&buffer, "PNG"))
        (void)FileSystem::writeAtomically(m_output.absoluteFilePath(name), png, nullptr,
                                          FileSystem::Origin::chosen);
}

void DemoMode::write(const QByteArray &data, const QString &name)
{
    const QString path = m_output.absoluteFilePath(name);
    QString error;
    // Succeeds when the folder is already there. From here on, a non-empty error is what marks
    // failure, hence the fallback text below when the writer fails without giving a reason.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("dossier impossible à créer");
    } else if (!FileSystem::writeAtomically(path, data, &error, FileSystem::Origin::chosen) &&
               error.isEmpty()) {
        error = QStringLiteral("écriture impossible");
    }
    if (!error.isEmpty())
        log(QStringLiteral("⚠️ impossible d'écrire %1 : %2").arg(name, error));
}

bool DemoMode::isCalm() const
{
    return m_store.busyCount() == 0 && m_store.sheet().freshIDs().isEmpty();
}

void DemoMode::waitUntilCalm(double limit, std::function<void(bool)> next)
{
    // The deadline is made once and handed from poll to poll, so the limit covers the whole wait
    // and does not restart each time.
    pollCalm(QDeadlineTimer(std::chrono::milliseconds(qint64(std::llround(limit * 1000)))), std::move(next));
}

void DemoMode::pollCalm(QDeadlineTimer deadline, std::function<void(bool)> next)
{
    // When the sheet is already calm, next runs at once inside this call, with no timer. Once the
    // deadline has passed, next gets false and the script continues anyway.
    if (!deadline.hasExpired() && !isCalm()) {
        after(m_timing.calmPoll, [this, deadline, next] { pollCalm(deadline, next); });
        return;
    }
    next(!deadline.hasExpired());
}

void DemoMode::importPicture(int index)
{
    // Ends the recursion after the last picture; with no pictures at all, index 0 already lands
    // here.
    if (index >= m_pictures.size()) {
        addStickers(0);
        return;
    }
    const QString path = m_pictures.at(index);
    // Counted before the import begins, so a gift added during the call itself still counts as
    // new.
    if (index == 0)
        m_giftsBefore = qsizetype(m_store.list().items.size());
    m_import.importFiles({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())}, std::nullopt,
                        DemoReport::hintsFrom(path));
    // Only the first picture is waited for. The later ones follow each other at a fixed interval,
    // and the final calm wait in addStickers() covers whatever they still have running.
    if (index == 0) {
        m_sinceImport.start();
        waitForFirstGift();
        return;
    }
    after(m_timing.betweenPictures, [this, index] { importPicture(index + 1); });
}

void DemoMode::waitForFirstGift()
{
    // Its own gift: the open list may have held gifts before.
    const bool arrived = qsizetype(m_store.list().items.size()) > m_giftsBefore;
    const double seconds = m_sinceImport.elapsed() / 1000.0;
    if (!arrived && seconds < m_timing.firstGiftLimit) {
        after(m_timing.firstGiftPoll, [this] { waitForFirstGift(); });
        return;
    }
    log(QStringLiteral("première image prête en %1 s").arg(DemoReport::fixed(seconds, 1)));
    if (!arrived) {
        // The run goes on for its report, and ends as a failure.
        m_failed = true;
        log(QStringLiteral("⚠️ la première image n'est pas arrivée sur la feuille"));
    }
    // With the default timing, the second capture comes about 1.05 s (0.3 + 0.75) after the first
    // gift is seen. The calm result is ignored: the next picture is imported even if the limit ran
    // out.
    after(m_timing.beforePagePlaced, [this] {
        captureWindow(QStringLiteral("2-page-posee.png"));
        after(m_timing.beforeCutting, [this] {
            captureWindow(QStringLiteral("3-decoupe-en-cours.png"));
            waitUntilCalm(m_timing.firstCalmLimit, [this](bool) { importPicture(1); });
        });
    });
}

void DemoMode::addStickers(int index)
{
    static const StickerKind kinds[] = {StickerKind::star, StickerKind::heart, StickerKind::snowflake};
    // The 3 is the length of kinds and must change with it: indexes 0 to 2 add a sticker, 3 moves
    // on to the report. Without pictures no sticker is added.
    if (m_pictures.isEmpty() || index >= 3) {
        waitUntilCalm(m_timing.finalCalmLimit, [this](bool calm) {
            after(m_timing.beforeReport, [this, calm] { finish(calm); });
        });
        return;
    }
    m_store.addSticker(kinds[index]);
    after(m_timing.betweenStickers, [this, index] { addStickers(index + 1); });
}

void DemoMode::finish(bool calm)
{
    log(calm ? QStringLiteral("toutes les animations sont terminées")
             : QStringLiteral("⚠️ des animations ne se sont pas terminées à temps"));
    const WishList &list = m_store.list();
    log(QStringLiteral("%1 découpage(s), %2 gommette(s) sur la feuille")
            .arg(list.items.size())
            .arg(list.stickers.size()));
    for (const WishItem &item : list.items)
        log(DemoReport::giftLine(item));
    if (m_store.toast())
        log(QStringLiteral("bulle affichée : ") + m_store.toast()->text);
    captureWindow(QStringLiteral("4-feuille-remplie.png"));
    const std::optional<QByteArray> png = m_hooks.pngData ? m_hooks.pngData() : std::nullopt;
    if (png)
        write(*png, QStringLiteral("liste.png"));
    else
        log(QStringLiteral("⚠️ export PNG impossible"));
    // Unlike the PNG hook, which returns bytes, this one writes the file itself and so needs the
    // full path.
    const bool pdf = m_hooks.writePDF && m_hooks.writePDF(m_output.absoluteFilePath(QStringLiteral("liste.pdf")));
    log(pdf ? QStringLiteral("PDF enregistré") : QStringLiteral("⚠️ export PDF impossible"));
    // Without a shareText hook the file is still written, but empty.
    write((m_hooks.shareText ? m_hooks.shareText(m_store.list()) : QString()).toUtf8(),
          QStringLiteral("texte-partage.txt"));
    // Must come before the report is written, or the warning would be absent from it.
    if (const int failed = m_hooks.failedSaves ? m_hooks.failedSaves() : 0; failed > 0) {
        m_failed = true;
        log(QStringLiteral("⚠️ %1 enregistrement(s) refusé(s) par le disque").arg(failed));
    }
    log(QStringLiteral("fin de la démo"));
    // Lines logged after this reach m_report and the print hook but not the file; that includes
    // the warning when this very write fails.
    write(m_report.join(QLatin1Char('\n')).toUtf8(), QStringLiteral("rapport.txt"));
    if (m_hooks.save)
        m_hooks.save();
    // Emitted before quit, so directly connected listeners can still read report() and failed().
    emit finished();
    if (m_hooks.quit)
        m_hooks.quit();
}
