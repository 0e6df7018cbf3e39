#pragma once

#include "Platform/LearnedMasker.h"
#include "Support/Scheduler.h"

#include <atomic>
#include <memory>

class QThreadPool;

// When the learned mask's network is set up and when it is let go. Its model is read on a worker a moment
// after the sheet's first frame, and while a pasted or dropped picture is decoded: that picture sets the
// network up in its own pass (a trial then would make it wait). When a picture may come (a drag over the
// sheet, the chooser opening) the network is also tried, so that the picture finds it set up. It is let
// go, its working memory back to the system, once no picture has been asked of it for a whole idle
// period (so between one and two periods after the last one). GUI thread only.
class LearnedMaskKeeper final {
public:
    struct Parts {
        std::shared_ptr<const LearnedMasker> masker; // required
        Scheduler *scheduler = nullptr;              // required, the GUI thread's
        QThreadPool *workers = nullptr;              // required; runs the set-ups and let-goes
    };

    // After the sheet's first frame: long enough for the launch's own work.
    static constexpr Scheduler::Duration launchDelay{1500};
    // No picture asked of the network for this long lets it go.
    static constexpr Scheduler::Duration idlePeriod{45000};

    explicit LearnedMaskKeeper(Parts parts);
    ~LearnedMaskKeeper();
    LearnedMaskKeeper(const LearnedMaskKeeper &) = delete;
    LearnedMaskKeeper &operator=(const LearnedMaskKeeper &) = delete;

    // The sheet's first frame is shown: the model is read launchDelay later.
    void launched();
    // A picture may come (a drag over the sheet, the chooser opening): the network is set up now unless
    // it is ready or being set up.
    void pictureComing();
    // A picture is there and will be cut out (a paste, a drop): the model is read now unless it is.
    void pictureArriving();

private:
    void read();
    // Every idle period while the network is ready: lets it go when no picture was asked of it since the
    // last look.
    void look();
    void watch();

    Parts m_parts;
    std::shared_ptr<std::atomic<bool>> m_settingUp = std::make_shared<std::atomic<bool>>(false);
    Scheduler::Ticket m_launch = 0;
    Scheduler::Ticket m_look = 0;
    unsigned long long m_usesSeen = 0;
};
