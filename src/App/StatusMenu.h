#pragma once

#include <QMenu>
#include <QPointer>

// The status item's menu: its items show no shortcut, but for the one item whose shortcut it gives as
// a hint (Ctrl+Q). The same actions show theirs in the main menus.
class StatusMenu final : public QMenu {
    Q_OBJECT
public:
    explicit StatusMenu(QAction *hinted, QWidget *parent = nullptr);

    // What the menu draws for an item: its title, then a tab and the shortcut when one is shown.
    QString shownText(const QAction *action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    QPointer<QAction> m_hinted;
};
