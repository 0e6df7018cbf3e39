/*
 * Offers the entries of a share in a pop-up menu and reports the outcome to a delegate, which
 * journals it. The menu shows without blocking, so the choice arrives later through signals: a
 * triggered action marks a shared flag, and a check queued when the menu hides reports "no choice"
 * if the flag is still unset. The anchor functions give the point where the menu opens.
 */
#include "Export/ShareChooser.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

SharePickerDelegate::SharePickerDelegate(std::vector<ShareEntry> extra, std::function<void(const QString &)> journal,
                                         QObject *parent)
    : QObject(parent)
    , extra_(std::move(extra))
    , journal_(std::move(journal))
{
}

std::vector<ShareEntry> SharePickerDelegate::entries(std::vector<ShareEntry> proposed) const
{
    proposed.insert(proposed.end(), extra_.begin(), extra_.end());
    return proposed;
}

void SharePickerDelegate::didChoose(const std::optional<QString> &title)
{
    if (!journal_)
        return;
    if (title)
        journal_(QStringLiteral("partage : choisi « ") + *title + QStringLiteral(" »"));
    else
        journal_(QStringLiteral("partage : menu refermé"));
}

bool MenuShareChooser::show(const ShareRequest &request)
{
    if (menu_)
        menu_->close();
    auto *menu = new QMenu(request.parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Held by shared pointer because the queued check below may run after the menu, which deletes
    // itself on close, is gone.
    auto chosen = std::make_shared<bool>(false);
    for (const ShareEntry &entry : request.entries) {
        QAction *action = menu->addAction(QIcon::fromTheme(entry.icon), entry.title);
        QObject::connect(action, &QAction::triggered, menu,
                         [chosen, delegate = request.delegate, title = entry.title, run = entry.action] {
                             *chosen = true;
                             if (delegate)
                                 delegate->didChoose(title);
                             if (run)
                                 run();
                         });
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [chosen, delegate = request.delegate] {
        QTimer::singleShot(0, [chosen, delegate] {
            if (!*chosen && delegate)
                delegate->didChoose(std::nullopt);
        });
    });
    menu_ = menu;
    menu->popup(request.at);
    return true;
}

void MenuShareChooser::close()
{
    if (menu_)
        menu_->close();
}

namespace ShareAnchor {

QRectF fallbackSquare(QSizeF content)
{
    constexpr double ratio = 1.4133333333333333;
    const double w = content.width();
    const double h = content.height();
    // In a 400 × 700 content, s = min(628 / 1.4133, 344) = 344, so the paper ends near y = 508 and
    // the square starts near (190, 478). Small windows still get a side of 120, even where that
    // overflows them.
    const double s = std::max(120.0, std::min((h - 22 - 50) / ratio, w - 56));
    const QRectF paper((w - s) * 0.5, 22, s, ratio * s);
    return QRectF(paper.center().x() - 10, paper.bottom() - 30, 20, 20);
}

QPoint position(const std::optional<QRect> &anchor, const QWidget *window)
{
    // QRect's bottom is its last row of pixels, hence the extra 1: top 10 and height 20 give
    // bottom 29, and the menu opens at 30.
    if (anchor)
        return anchor->bottomLeft() + QPoint(0, 1);
    if (window)
        return window->mapToGlobal(fallbackSquare(window->size()).bottomLeft().toPoint());
    return QCursor::pos();
}

} // namespace ShareAnchor
