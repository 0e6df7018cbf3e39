#pragma once

#include "Model/AnimationSpec.h"
#include "Support/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSettings;

// The first-run tour: whether it shows and which of its steps. One per run, shared by the shell (which
// starts it and opens it from the menu), the tool bar and the overlay that draws it. GUI thread only.
class Tutorial final : public QObject {
    Q_OBJECT

public:
    struct Step {
        QString symbol;
        QString title; // already localised
        QString text;  // already localised
    };

    static constexpr Scheduler::Duration firstLaunchDelay{900};
    static constexpr AnimationSpec showAnimation = AnimationSpec::spring(0.45, 0.82);
    static constexpr AnimationSpec stepAnimation = AnimationSpec::easeInOut(0.25);

    // "tutoVu" is read from and written to settings (the user's settings file in the application).
    Tutorial(QSettings &settings, Scheduler &scheduler,
             std::function<void(const QString &)> journal = {}, QObject *parent = nullptr);
    ~Tutorial() override;

    // The five steps, looked up again at each call so that they follow the interface language.
    static std::vector<Step> steps();
    static int stepCount() { return 5; }
    static QString seenKey() { return QStringLiteral("tutoVu"); }

    bool isVisible() const { return m_visible; }
    int step() const { return m_step; }
    // The step shown: step() kept within the steps.
    int shownStep() const;
    bool isOnLastStep() const { return m_step >= stepCount() - 1; }
    // Whether "tutoVu" is set.
    bool seen() const;

    // At launch: the first time ever, marks the tour as seen at once and, on an empty sheet, shows it
    // firstLaunchDelay later.
    void startIfFirstLaunch(bool hasWork);
    // From the first step.
    void show();
    // The next step; on the last one, marks the tour as seen and hides it.
    void next();
    void back();
    // Marks the tour as seen and hides it; the step stays.
    void finish();

signals:
    void visibleChanged(bool visible, const AnimationSpec &animation);
    void stepChanged(int step, const AnimationSpec &animation);

private:
    void markSeen();
    void setVisible(bool visible, const AnimationSpec &animation);
    void setStep(int step, const AnimationSpec &animation);

    QSettings &m_settings;
    Scheduler &m_scheduler;
    std::function<void(const QString &)> m_journal;
    Scheduler::Ticket m_pendingShow = 0;
    bool m_visible = false;
    int m_step = 0;
};
