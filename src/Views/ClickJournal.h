#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Journals every press and release of a mouse button on a widget (the sheet view's viewport) before
// the widget handles it; it never takes the event.
class ClickJournal final : public QObject {
    Q_OBJECT
public:
    // Installs itself on widget; an empty journal makes it do nothing.
    ClickJournal(QWidget &widget, std::function<void(const QString &)> journal, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_journal;
};
