#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGraphicsView;
class ListStore;
struct SheetContext;

// The sheet window's one drop target: it watches the view's viewport, so the whole window content,
// the transparent margin included, takes pictures and pages. Each step is journaled; what is dropped
// goes to the store's import at its sheet point. GUI thread only.
class DropTarget final : public QObject {
    Q_OBJECT
public:
    // Installs itself on view's viewport and lets it take drops; context outlives it.
    DropTarget(QGraphicsView &view, SheetContext &context, QObject *parent = nullptr);

    // A viewport point in page points, through the sheet scene's page; not clamped to the page.
    // None when the view shows no sheet scene.
    std::optional<QPointF> sheetPoint(QPointF viewportPoint) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entered(QDragEnterEvent *event);
    void moved(QDragMoveEvent *event);
    void left();
    void dropped(QDropEvent *event);
    void setTargeted(bool targeted);
    void note(const QString &message) const;
    // Runs check; journals "label (x.xx s)" when it took at least threshold seconds.
    bool timed(const QString &label, double threshold, const std::function<bool()> &check) const;

    QPointer<QGraphicsView> m_view;
    SheetContext &m_context;
    QPointer<ListStore> m_store;
};
