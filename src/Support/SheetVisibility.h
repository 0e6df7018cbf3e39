#pragma once

#include <QList>
#include <QObject>

class PowerProfile;

// Whether the sheet's animations may move: a sheet window is in sight and the machine is not saving
// energy. Recomputed on window and application events and on power changes; GUI thread only.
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

    // The instance of the run, watching the system's power profile.
    static SheetVisibility &shared();

    // An instance watching power; it is not taken over.
    explicit SheetVisibility(PowerProfile &power, QObject *parent = nullptr);

    bool allowsMotion() const { return motion; }

signals:
    void allowsMotionChanged(bool allowsMotion);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void updateSoon();

    PowerProfile &power;
    bool motion = true;
    bool updatePending = false;
};
