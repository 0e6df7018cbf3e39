#pragma once

#include <QIcon>
#include <QObject>

#include <QRect>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// The application's item in the desktop's tray: our gift, the tool tip "Hollyquill", and its menu,
// which a click opens. Where the desktop has no tray the item and its menu still exist, unseen.
class StatusItem final : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(std::unique_ptr<QMenu> menu, QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu.get(); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // Whether the desktop shows it.
    bool isShown() const;
    // Where it is on the screen, when the desktop tells.
    std::optional<QRect> anchor() const;

    // A red gift with a gold ribbon and bow, at the usual tray sizes: its mid-bright red stands out
    // from dark and light panels alike, which may not recolour it.
    static QIcon giftIcon();

private:
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
};
