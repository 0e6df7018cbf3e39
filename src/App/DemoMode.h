#pragma once

#include "Model/WishList.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class ListStore;
class PictureImport;

// The scripted demonstration (HOLLYQUILL_DEMO names its output folder): cuts out the pictures of
// HOLLYQUILL_DEMO_IMAGES, adds three stickers, captures the window, exports the list, writes a report
// and quits. Its waits run on the real clock and are all bounded.
class DemoMode final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The window's content drawn at twice its size; none when there is no window.
        std::function<std::optional<QImage>()> capture;
        // The exported page at scale 2 as PNG bytes; none when it cannot be made.
        std::function<std::optional<QByteArray>()> pngData;
        // Writes the PDF; false on failure.
        std::function<bool(const QString &path)> writePDF;
        std::function<QString(const WishList &)> shareText;
        // The saves the disk refused since launch; the open list written at once.
        std::function<int()> failedSaves;
        std::function<void()> save;
        std::function<void()> quit;
        // Standard output, one line at a time.
        std::function<void(const QString &line)> print;
    };

    // The output folder from the environment read once; empty when not in demo mode.
    static QString outputFolder();

    DemoMode(ListStore &store, PictureImport &import, const QString &output, const QStringList &pictures, Hooks hooks,
             QObject *parent = nullptr);

    // Starts the script (returns at once); only the first call counts.
    void start();
    const QStringList &report() const { return m_report; }
    // Whether the first picture never reached the sheet (the process then ends with 1).
    bool failed() const { return m_failed; }

    // Seconds the script waits; tests make them short.
    struct Timing {
        double beforeFirstCapture = 1.5, firstGiftPoll = 0.05, firstGiftLimit = 40, beforePagePlaced = 0.3,
               beforeCutting = 0.75, firstCalmLimit = 20, betweenPictures = 0.8, betweenStickers = 0.25,
               finalCalmLimit = 45, calmPoll = 0.25, beforeReport = 1.0;
    };
    void setTiming(const Timing &timing) { m_timing = timing; }

signals:
    void finished();

private:
    void log(const QString &line);
    void captureWindow(const QString &name);
    void write(const QByteArray &data, const QString &name);
    void after(double seconds, std::function<void()> next);
    bool isCalm() const;
    void waitUntilCalm(double limit, std::function<void(bool)> next);
    void pollCalm(QDeadlineTimer deadline, std::function<void(bool)> next);

    void importPicture(int index);
    void waitForFirstGift();
    void addStickers(int index);
    void finish(bool calm);

    ListStore &m_store;
    PictureImport &m_import;
    QDir m_output;
    QStringList m_pictures;
    Hooks m_hooks;
    Timing m_timing;
    QStringList m_report;
    bool m_started = false;
    bool m_failed = false;
    qsizetype m_giftsBefore = 0;
    QElapsedTimer m_sinceImport;
};
