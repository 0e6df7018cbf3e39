#include "App/StatusItem.h"

#include "Platform/SymbolBook.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

StatusItem::StatusItem(std::unique_ptr<QMenu> menu, QObject *parent)
    : QObject(parent), m_menu(std::move(menu)), m_tray(new QSystemTrayIcon(this))
{
    m_tray->setIcon(giftIcon(QGuiApplication::palette().color(QPalette::WindowText)));
    m_tray->setToolTip(QStringLiteral("Hollyquill"));
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

StatusItem::~StatusItem()
{
    // The tray lets go of the menu before the menu goes.
    m_tray->setContextMenu(nullptr);
    delete m_tray;
}

bool StatusItem::isShown() const
{
    return m_tray->isVisible();
}

std::optional<QRect> StatusItem::anchor() const
{
    const QRect where = m_tray->geometry();
    if (!isShown() || !where.isValid())
        return std::nullopt;
    return where;
}

QIcon StatusItem::giftIcon(const QColor &color)
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.fillPath(SymbolBook::shared().path(QStringLiteral("gift.fill"), side * 0.9), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
