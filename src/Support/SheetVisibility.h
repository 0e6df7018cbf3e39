#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class PowerProfile;

// Whether the sheet's animations may move: the sheet window it watches is in sight and the machine is
// not saving energy. Recomputed on window and application events and on power changes; GUI thread only.
class SheetVisibility final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allowsMotion READ allowsMotion NOTIFY allowsMotionChanged)

public:
    // A window as the rule sees it.
    struct Window {
        bool isSheet = false;
        bool visible = false;
        bool minimized = false;
        bool exposed = false; // false while something covers it entirely
        bool operator==(const Window &) const = default;
    };

    // The rule: a sheet window that is visible, not minimized and exposed, and no low-power mode.
    static bool motionAllowed(const QList<Window> &windows, bool lowPower);

    // An instance watching power and no window yet; power is not taken over.
    explicit SheetVisibility(PowerProfile &power, QObject *parent = nullptr);

    // The sheet window whose sight decides, in place of any earlier one; it is not taken over.
    void watch(QWidget *window);

    bool allowsMotion() const { return motion; }

signals:
    void allowsMotionChanged(bool allowsMotion);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void updateSoon();

    PowerProfile &power;
    QPointer<QWidget> sheet;
    bool motion = true;
    bool updatePending = false;
};
