#pragma once

#include <QRect>
#include <QString>
#include <QUuid>
#include <functional>

class FrameClock;
class ImageCache;
class ListKeeper;
class ListStore;
class MotionPreference;
class PictureImport;
class Preferences;
class Scheduler;
class QThreadPool;
class QUrl;
class SheetState;
class SheetVisibility;

// The sounds the sheet's pieces make.
enum class SheetSound { snip, tap, rustle, crumple, pop };

// What every item of the sheet works with. The shell (App/SheetApp) fills it from the services: the
// store and its sheet state, the store's keeper, pictures, timers, frame clock, the looks pool, preferences, sounds, the
// sheet's visibility, reduced motion and the picture import; the journal, links and the label editor
// are set once the window is made. A test fills it with a manual clock and scheduler and recording
// fakes, its fields named at each fill. Not owned; outlives the scene.
struct SheetContext {
    ListStore &store;
    SheetState &sheet;             // the store's: selection, entrances, crumpling
    ImageCache &images;            // read in update steps, never in paint()
    Scheduler &scheduler;          // delays (entrance steps, tool bar hide)
    FrameClock &clock;             // frames of what moves by itself (snow, spinner)
    QThreadPool &looks;            // the pieces' looks painted ahead of showing a list
    Preferences *preferences = nullptr;
    std::function<void(SheetSound)> play = {};         // may be empty: silent
    std::function<void(const QString &)> journal = {}; // may be empty
    SheetVisibility *visibility = nullptr; // whether the sheet is in sight; none: always
    MotionPreference *motion = nullptr;    // the desktop's reduced motion; none: motion allowed
    // Opens the label editor of a gift next to anchorGlobal (the gift's frame on screen); may be empty.
    std::function<void(const QUuid &giftId, QRect anchorGlobal)> editLabel = {};
    // Opens a web address in the person's browser, and tells when nothing took it; may be empty.
    std::function<void(const QUrl &)> openLink = {};
    // Where dropped pictures go; none: drops take nothing.
    PictureImport *pictures = nullptr;
    // The open list's life with its files: the scene gets ready for each list it brings, and the sheet
    // appears once the launch's list is there. None: the store's list is the only one.
    ListKeeper *keeper = nullptr;
};
