#pragma once

#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"
#include "Views/Sheet/SheetLayout.h"
#include "Views/ToolbarVisibility.h"
#include "Support/Scheduler.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QPointer>

class CornerFold;
class SheetScene;
class TutorialOverlay;
class WindowDragSurface;
class WindowRef;
struct SheetContext;

// The whole window content: one view on the sheet scene, with the floating tool bar and the tutorial
// layer above the sheet. It places the sheet on every resize, plays its appear animation at the first
// show, swells it while a drag hovers the window, and shows or hides the tool bar as the pointer
// comes and goes.
class RootView final : public QGraphicsView {
    Q_OBJECT
public:
    // The sheet's turn and drop before it appears, and its swell under a hovering drag.
    static constexpr double appearRotation = -2.5; // degrees
    static constexpr double appearDrop = 26;       // points above its place
    static constexpr double dropSwell = 1.015;
    // Tops of the tool bar above the sheet's bottom edge, shown and hidden (lower under a small sheet,
    // where the bar would cover the folded corner).
    static constexpr double toolbarShownRise = 22;
    static constexpr double toolbarHiddenRise = 12;

    // The scene, the context and the window reference outlive the view; tutorialVisible is the
    // tutorial's state now, whose later changes only count. The view adds the surface that moves the
    // window and the folded corner that resizes it to the sheet.
    RootView(SheetScene &scene, SheetContext &context, const WindowRef &window, bool tutorialVisible = false,
             QWidget *parent = nullptr);
    ~RootView() override;

    SheetScene &sheetScene() const { return m_scene; }
    const SheetLayout::Placement &placement() const;
    // Everything the window shows, for the fades of the whole window content.
    QGraphicsObject *root() const { return m_root; }

    // The tool bar, centred under the sheet; the view takes it into the scene (none removes it).
    void setToolbar(QGraphicsObject *toolbar);
    QGraphicsObject *toolbar() const { return m_toolbar; }
    // The tutorial layer, framed to the sheet's rectangle; the view takes it into the scene.
    void setTutorialLayer(TutorialOverlay *layer);
    TutorialOverlay *tutorialLayer() const;
    WindowDragSurface *dragSurface() const { return m_dragSurface; }
    CornerFold *corner() const { return m_corner; }

    // Whether one of the tool bar's popovers is open; changes only count.
    void setPopoverOpen(bool open);
    void setTutorialVisible(bool visible);

    bool hasAppeared() const { return m_appeared; }
    bool isToolbarVisible() const { return m_visibility.isVisible(); }

signals:
    // The sheet's place in the window content changed (resizes).
    void sheetPlaced(const SheetLayout::Placement &placement);
    // The sheet has started to appear (once).
    void appeared();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void appear();
    void layOut();
    void present();
    void placeToolbar();
    double toolbarShownTop(double left, double width) const;
    void pointerEntered();
    void apply(const std::optional<ToolbarVisibility::Change> &change);
    void scheduleHide();
    double now() const;

    SheetScene &m_scene;
    SheetContext &m_context;
    QGraphicsObject *m_root = nullptr;
    WindowDragSurface *m_dragSurface = nullptr;
    CornerFold *m_corner = nullptr;
    QPointer<QGraphicsObject> m_toolbar;
    QPointer<TutorialOverlay> m_tutorial;

    bool m_appeared = false;
    ToolbarVisibility m_visibility;
    Scheduler::Ticket m_hideTicket = 0;
    std::optional<double> m_hideScheduledAt;

    Animator m_animator;
    AnimatedValue m_appear{0};       // 0 before the sheet appears, 1 in place
    AnimatedValue m_swell{1};        // the sheet's scale
    AnimatedValue m_toolbarShown{1}; // 1 at the shown height, 0 at the hidden one
    AnimatedValue m_toolbarOpacity{0};
};
