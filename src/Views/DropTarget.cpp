/*
 * Takes drags and drops over the sheet view and hands the dropped data to the picture import. An
 * event filter on the viewport routes the events: entering checks the data and marks the store as
 * targeted, moving repeats the check, and leaving or dropping clears the mark. A drop also
 * converts its position to page points and reports to the drag source whether something was
 * imported.
 */
#include "Views/DropTarget.h"

#include "Import/ImageIntake.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Support/Journal.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsView>
#include <QMimeData>


DropTarget::DropTarget(QGraphicsView &view, SheetContext &context, QObject *parent)
    : QObject(parent), m_view(&view), m_context(context), m_store(&context.store)
{
    view.setAcceptDrops(true);
    // A scroll area receives its mouse and drag events through the viewport, so the filter goes
    // there and not on the view.
    view.viewport()->setAcceptDrops(true);
    view.viewport()->installEventFilter(this);
}

std::optional<QPointF> DropTarget::sheetPoint(QPointF viewportPoint) const
{
    const auto *scene = m_view ? qobject_cast<const SheetScene *>(m_view->scene()) : nullptr;
    // Written as a negated comparison so that a NaN scale is refused along with zero and
    // negatives, before the division below.
    if (!scene || !(scene->placement().scale > 0))
        return std::nullopt;
    // Undoes the view's scroll and zoom, then the page's place in the scene, then the page scale:
    // 300 units along the page at scale 1.5 are 200 points.
    const QPointF inScene = m_view->viewportTransform().inverted().map(viewportPoint);
    return scene->page()->mapFromScene(inScene) / scene->placement().scale;
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    // m_view turns null when the view is destroyed.
    if (!m_view || watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
        entered(static_cast<QDragEnterEvent *>(event));
        // Returning true ends the handling here: QGraphicsView would otherwise pass the drag to
        // its scene, whose items could answer differently.
        return true;
    case QEvent::DragMove:
        moved(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        left();
        return true;
    case QEvent::Drop:
        dropped(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

void DropTarget::entered(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    note(QStringLiteral("glisser : entre sur la feuille (")
         + (mime ? mime->formats().join(QStringLiteral(", ")) : QString()) + QLatin1Char(')'));
    const bool accepted = timed(QStringLiteral("glisser : contrôle à l'entrée"), 0.05,
                                [mime] { return ImageIntake::canAccept(mime); });
    if (!accepted) {
        note(QStringLiteral("glisser : refusé"));
        event->ignore();
        return;
    }
    // The sound and the call to expectPicture happen only on the change to targeted, so a repeated
    // enter does not replay them.
    if (m_store && !m_store->isDropTargeted()) {
        m_store->setDropTargeted(true);
        if (m_context.play)
            m_context.play(SheetSound::rustle);
        if (m_context.pictures)
            m_context.pictures->expectPicture();
    }
    // Copy is set explicitly because the source may propose a move, which could make it delete its
    // original.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropTarget::moved(QDragMoveEvent *event)
{
    // Every move is answered: an unanswered one makes the drop refused.
    const QMimeData *mime = event->mimeData();
    // Runs for each move, so only a check of 0.05 s or more reaches the journal.
    if (timed(QStringLiteral("glisser : survol lent"), 0.05, [mime] { return ImageIntake::canAccept(mime); })) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DropTarget::left()
{
    note(QStringLiteral("glisser : ressort de la feuille"));
    setTargeted(false);
}

void DropTarget::dropped(QDropEvent *event)
{
    note(QStringLiteral("glisser : lâché sur la feuille"));
    // The mark goes before the import starts, so the sheet does not look targeted while the data
    // is read.
    setTargeted(false);
    bool imported = false;
    if (PictureImport *pictures = m_context.pictures) {
        // Without a sheet point the import still runs and receives none.
        const std::optional<QPointF> at = sheetPoint(event->position());
        const std::optional<Point> point = at ? std::optional<Point>(Point{at->x(), at->y()}) : std::nullopt;
        const QMimeData *mime = event->mimeData();
        // A threshold of 0 journals the reading time whatever it is.
        imported = timed(QStringLiteral("glisser : lecture de ce qui est lâché"), 0, [&] {
            return pictures->importFrom(mime, point, ImageIntake::Option::allowPromises);
        });
        note(imported ? QStringLiteral("glisser : accepté") : QStringLiteral("glisser : rien à découper"));
    }
    // Without an import service, or when nothing was imported, the drop is ignored and the source
    // learns that nothing was taken.
    if (imported) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    note(QStringLiteral("glisser : terminé"));
    setTargeted(false);
}

void DropTarget::setTargeted(bool targeted)
{
    if (m_store)
        m_store->setDropTargeted(targeted);
}

void DropTarget::note(const QString &message) const
{
    if (m_context.journal)
        m_context.journal(message);
}

bool DropTarget::timed(const QString &label, double threshold, const std::function<bool()> &check) const
{
    // Without a journal the check runs unmeasured; on both paths it runs exactly once and its
    // result is returned unchanged.
    if (!m_context.journal)
        return check();
    const double before = Journal::seconds();
    const bool result = check();
    const double elapsed = Journal::seconds() - before;
    if (elapsed >= threshold)
        note(label + QStringLiteral(" (") + QString::number(elapsed, 'f', 2) + QStringLiteral(" s)"));
    return result;
}
