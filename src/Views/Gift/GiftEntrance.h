#pragma once

#include "Support/Scheduler.h"
#include "Views/Shared/SheetContext.h"

#include <functional>

// The timed arrival of a new gift: it drops in (rustle), the scissors cut around it with n snips
// over T seconds, the offcut falls while the piece turns, the cut ends, the tape lands (pop), and
// the offcut leaves with the gift's freshness. Runs on a Scheduler, one step at a time.
// Cancelled, it skips every remaining step and only lets the gift leave the fresh ones.
class GiftEntrance {
public:
    enum class Step { arrive, cut, fall, cutEnds, tape, finish };

    struct Hooks {
        std::function<void(Step)> step = {};       // the visual changes, in order
        std::function<void(SheetSound)> play = {}; // may be empty
        std::function<void()> leaveFresh = {};     // once, at the end or on cancelling
    };

    // T = clamp(perimeter / 430, 1.1, 2.1) seconds; a perimeter that is not a number cuts in 1.1.
    static double cutSeconds(double perimeter);
    // max(4, ⌊T / 0.19⌋).
    static int snipCount(double cutSeconds);
    // From the start to the fresh id's leaving: T + 1.34 seconds.
    static double totalSeconds(double cutSeconds) { return cutSeconds + 1.34; }

    GiftEntrance(Scheduler &scheduler, Hooks hooks);
    ~GiftEntrance();
    GiftEntrance(const GiftEntrance &) = delete;
    GiftEntrance &operator=(const GiftEntrance &) = delete;

    // Starts the sequence for a cut of that perimeter (sheet points); ignored once started.
    void start(double perimeter);
    // Drops the remaining steps; a started, unfinished sequence lets the gift leave the fresh ones.
    void cancel();

    bool isRunning() const { return m_running; }
    double cutDuration() const { return m_cut; }

private:
    struct Event {
        double at; // seconds from the start
        std::function<void()> run;
    };

    void runNext();
    void play(SheetSound sound) const;
    void step(Step which) const;

    Scheduler &m_scheduler;
    Hooks m_hooks;
    std::vector<Event> m_events;
    std::size_t m_next = 0;
    Scheduler::Ticket m_ticket = 0;
    bool m_started = false;
    bool m_running = false;
    double m_cut = 0;
};
