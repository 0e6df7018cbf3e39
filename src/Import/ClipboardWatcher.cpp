/*
 * Polls a change counter on a timer and passes new clipboard content to a callback, leaving out
 * ignored changes and password copies. Session events add or remove pause reasons and then call
 * update(), which creates or deletes the timer. Setting wanted has no effect on the timer until
 * update() runs.
 */
#include "Import/ClipboardWatcher.h"

#include "Platform/ClipboardSignals.h"
#include "Platform/Pasteboard.h"

#include <QMimeData>
#include <QTimer>

namespace {

// Password managers mark their copies; those are never read.
bool isSecret(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(Pasteboard::passwordHintType));
}

} // namespace

ClipboardWatcher::ClipboardWatcher(ClipboardCounter &counter, SessionEvents &events, QObject *parent)
    : QObject(parent), counter_(&counter)
{
    lastChange_ = counter_->changeCount();

    QPointer<ClipboardWatcher> self(this);
    connect(&events, &SessionEvents::sleeping, this, [self](const QString &reason) {
        if (!self)
            return;
        // Reasons are kept as a set because pauses can overlap: after two different ones, polling
        // resumes only when both have been removed.
        self->asleep_.insert(reason);
        self->update();
    });
    connect(&events, &SessionEvents::waking, this, [self](const QString &reason) {
        if (!self)
            return;
        self->asleep_.remove(reason);
        self->update();
    });
}

ClipboardWatcher::~ClipboardWatcher() = default;

quint64 ClipboardWatcher::currentChangeCount() const
{
    return counter_->changeCount();
}

void ClipboardWatcher::update()
{
    if (!wanted || !asleep_.isEmpty()) {
        delete timer_;
        timer_ = nullptr;
        return;
    }
    // A running timer is left alone, since a new baseline here would swallow a change not yet
    // polled.
    if (timer_)
        return;
    // Whatever was copied while polling was stopped is never imported.
    lastChange_ = counter_->changeCount();
    timer_ = new QTimer(this);
    timer_->setInterval(intervalMs);
    timer_->setTimerType(Qt::CoarseTimer);
    QPointer<ClipboardWatcher> self(this);
    connect(timer_, &QTimer::timeout, this, [self] {
        if (self)
            self->tick();
    });
    timer_->start();
}

void ClipboardWatcher::tick()
{
    const quint64 c = counter_->changeCount();
    if (c == lastChange_)
        return;
    // Recorded before the filters, so an ignored or secret change is dropped once instead of being
    // examined again at each tick.
    lastChange_ = c;
    if (ignored.contains(c) || !onImage)
        return;
    const QMimeData *content = counter_->content();
    if (isSecret(content))
        return;
    onImage(content);
}
