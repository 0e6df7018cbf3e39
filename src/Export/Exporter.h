#pragma once

#include "Export/ShareChooser.h"
#include "Model/WishList.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClipboardWatcher;
class SerialQueue;
class DesktopServices;
class ImageCache;
class ListStore;
class PrintPanel;
class QMimeData;
class QPrinter;
class QWidget;
class SaveChooser;

// The open list leaving the application: a PNG or PDF file, an image on the clipboard, a print job,
// or a share of the PNG with the list as text. Each delivery renders the page afresh from the store's
// current list and reports to the user through the store's toasts. Called on the GUI thread: the file
// outputs, the clipboard image, the print job and the shared picture are rendered, encoded and written
// on a worker of their own, one export at a time in the order asked, with the busy card meanwhile; the
// clipboard hand-over, the toasts, the print panel and the share chooser stay on the GUI thread. The
// two values below (pngData, writePDF) are rendered on that worker while the call waits.
class Exporter final : public QObject {
    Q_OBJECT
public:
    // The page of a list at a scale; none when it cannot be rendered. Called on the export's worker.
    using Render = std::function<std::optional<QImage>(const WishList &, double)>;

    // What the exporter works with. Every field is required but render, journal (Journal::note) and
    // window; the application's come from its services.
    struct Parts {
        ListStore *store = nullptr;           // not owned
        ClipboardWatcher *clipboard = nullptr; // not owned
        // Puts the data on the system clipboard, which takes it over.
        std::function<void(QMimeData *)> putOnClipboard;
        ImageCache *images = nullptr;          // not owned
        Render render;                         // ExportPage::render with images' pictures, taken beforehand
        std::shared_ptr<SaveChooser> saveChooser;
        std::shared_ptr<PrintPanel> printPanel;
        std::shared_ptr<ShareChooser> shareChooser;
        std::shared_ptr<DesktopServices> desktop;
        std::function<std::optional<QString>()> shareFolder;
        std::function<void(const QString &)> journal;
        std::function<QWidget *()> window; // the sheet window, for the dialogs
        SerialQueue *queue = nullptr;      // not owned: exports are made there, one after the other
    };

    static constexpr double pngScale = 3;
    static constexpr double pdfScale = 4;
    static constexpr double copyScale = 2.5;
    static constexpr double printScale = 3;
    static constexpr double shareScale = 2.5;
    static constexpr double printMargin = 24; // points, on each side

    explicit Exporter(Parts parts, QObject *parent = nullptr);
    // Waits for the export being made, which finishes its file whole; exports still waiting their turn
    // are dropped.
    ~Exporter() override;

    // The page as PNG data at scale k, sized 600 × 848 points; none when the render or the encoding fails.
    std::optional<QByteArray> pngData(double k);
    // The one-page PDF of the page; none when the render or the PDF fails.
    std::optional<QByteArray> pdfData();
    // The PDF written atomically to a path the person chose; false when it could not be made or written
    // (the file that was there is then left as it was; error says why a write failed).
    bool writePDF(const QString &path, QString *error = nullptr);

    void savePNG();
    void savePDF();
    void copyImage();
    void printList();
    // Shows the share chooser at once below anchor (global coordinates), else on window's paper, else
    // at the cursor, while the shared PNG is made on the worker; the entries that hand the picture over
    // wait for it. A picture that cannot be made or written is told and closes the chooser.
    void share(const std::optional<QRect> &anchor, QWidget *window);

    // The export file name of the open list, without extension.
    QString baseFileName() const;
    // The delegate of the last share, until the next one.
    SharePickerDelegate *pickerDelegate() const { return pickerDelegate_.get(); }
    // The printer kept between print jobs, with the user's last choices.
    QPrinter &printer();
    // Whether an export is being made or waits its turn.
    bool isBusy() const { return running_ > 0; }

signals:
    // The last export asked has been delivered, or has failed.
    void idle();

private:
    // The toasts of an image or a PDF that could not be made.
    static constexpr const char *imageUnmade = "Impossible de fabriquer l'image 😕";
    static constexpr const char *pdfUnmade = "Impossible de fabriquer le PDF 😕";
    static constexpr const char *unshared = "Impossible de préparer l'envoi 😕";

    // What the GUI thread does with a finished piece of background work; empty for nothing.
    using Delivery = std::function<void()>;
    using PageRender = std::function<std::optional<QImage>(double)>;

    // The open list as it is now, with its pictures, rendered at any scale on any thread.
    PageRender renderer() const;
    // The page at scale k rendered on the export worker, the GUI thread waiting for it.
    std::optional<QImage> renderWaiting(double k);
    // Runs work on the export worker behind the exports asked before, with the busy card unless quiet,
    // and its delivery on the GUI thread. Work that throws ends as a failed export: the reason journaled
    // and the toast unmade.
    enum class Busy { shown, quiet };
    void inBackground(std::function<Delivery()> work, const char *unmade, Busy busy = Busy::shown);
    Delivery saveChosen(const QString &path, const std::optional<QByteArray> &data, const char *unmade,
                        const char *saved);
    void printPage(const QImage &page, const QString &title);
    std::optional<QString> askDestination(const QString &extension);
    void reveal(const QString &path);
    // The picture of one share, made while the chooser is up: the entries that hand it over wait for it,
    // with the busy card.
    struct SharePicture {
        enum class State { making, ready, failed };
        State state = State::making;
        std::vector<std::function<void()>> waiting;
    };
    // An entry's action that hands the picture over: at once when it is there, once it is there while
    // it is being made, never when it could not be made.
    std::function<void()> afterPicture(const std::shared_ptr<SharePicture> &picture,
                                       std::function<void()> action);
    // Renders the page and writes it to file as the share's picture, then tells how it went.
    void makeSharePicture(const QString &file, const std::shared_ptr<SharePicture> &picture, int share);
    // The share's picture is there (unmade none) or not; a failure is told and closes the chooser when
    // it is still the last share's.
    void sharePictureDone(SharePicture &picture, int share, const char *unmade);
    std::vector<ShareEntry> desktopEntries(const QString &file, const QString &text,
                                           const std::shared_ptr<SharePicture> &picture);
    std::vector<ShareEntry> extraEntries();
    void note(const QString &message) const;

    Parts parts_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<SharePickerDelegate> pickerDelegate_;
    int running_ = 0;
    int shares_ = 0; // shares asked so far
    std::shared_ptr<std::atomic_bool> quitting_ = std::make_shared<std::atomic_bool>(false);
};
