#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// One entry of the share chooser: a title (already localised), a theme icon name, what it does.
struct ShareEntry {
    QString title;
    QString icon;
    std::function<void()> action;
};

// Journals what the user did with the chooser; kept by the exporter until the next share.
class SharePickerDelegate final : public QObject {
    Q_OBJECT
public:
    SharePickerDelegate(std::vector<ShareEntry> extra, std::function<void(const QString &)> journal,
                        QObject *parent = nullptr);

    // The application's own entries, in the order offered.
    const std::vector<ShareEntry> &extra() const { return extra_; }
    // The desktop's entries followed by the extra ones.
    std::vector<ShareEntry> entries(std::vector<ShareEntry> proposed) const;

    // An entry was chosen (title), or the chooser closed without a choice (none).
    void didChoose(const std::optional<QString> &title);

private:
    std::vector<ShareEntry> extra_;
    std::function<void(const QString &)> journal_;
};

// What a share offers: the items (the picture's path, then the text), the entries, where to show them.
struct ShareRequest {
    QString file;
    QString text;
    std::vector<ShareEntry> entries;
    QPoint at; // global position of the chooser's top-left corner
    QWidget *parent = nullptr;
    QPointer<SharePickerDelegate> delegate;
};

// Shows the entries and lets the user pick one; nothing blocks.
class ShareChooser {
public:
    virtual ~ShareChooser() = default;
    // True when the chooser is shown.
    virtual bool show(const ShareRequest &request) = 0;
    // Closes the chooser last shown, if it is still open.
    virtual void close() = 0;
};

// A pop-up menu of the entries. The choice reaches the delegate once the menu is gone: Qt hides the
// menu before it reports the triggered action, so a close is only known for sure a turn later.
class MenuShareChooser final : public ShareChooser {
public:
    bool show(const ShareRequest &request) override;
    void close() override;
    // The menu last shown, while it exists.
    QMenu *menu() const { return menu_; }

private:
    QPointer<QMenu> menu_;
};

namespace ShareAnchor {

// A 20 × 20 square centred on the paper, 10 to 30 points above its bottom edge, in a window content of
// that size (y down).
QRectF fallbackSquare(QSizeF content);

// Where the chooser shows: below the anchor (global coordinates), else below the fallback square of
// the window, else at the cursor.
QPoint position(const std::optional<QRect> &anchor, const QWidget *window);

} // namespace ShareAnchor
