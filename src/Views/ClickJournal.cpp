/*
 * Reports mouse clicks on one widget to a callback, through an event filter that lets each event
 * continue to the widget.
 */
#include "Views/ClickJournal.h"

#include <QEvent>
#include <QWidget>

ClickJournal::ClickJournal(QWidget &widget, std::function<void(const QString &)> journal, QObject *parent)
    : QObject(parent), m_journal(std::move(journal))
{
    widget.installEventFilter(this);
}

bool ClickJournal::eventFilter(QObject *, QEvent *event)
{
    if (!m_journal)
        return false;
    // Qt delivers the second press of a double click as MouseButtonDblClick, so without it that
    // release would have no press in the journal.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_journal(QStringLiteral("vue : clic enfoncé reçu"));
    else if (event->type() == QEvent::MouseButtonRelease)
        m_journal(QStringLiteral("vue : clic relâché reçu"));
    return false;
}
