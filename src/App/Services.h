#pragma once

#include "Export/Exporter.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"

#include <functional>
#include <memory>

class SystemClipboardCounter;
class Clock;
class DesktopServices;
class FrameClock;
class Scheduler;
class ClipboardWatcher;
class LearnedMasker;
class LearnedMaskKeeper;
class ImageCache;
class MotionPreference;
class PowerProfile;
class Preferences;
class QSettings;
class QThreadPool;
class QWidget;
class SerialQueue;
class SessionEvents;
class SheetVisibility;
class SubjectMasker;
class Tutorial;
class UpdateController;
class WebFetcher;

// The composition root: the one place that builds the real implementations (the user's settings file and
// preferences, the desktop's sound output, the power profile and the reduced-motion setting over D-Bus, the
// storage on the user's folders, the system clock, timers, frame clock and random source, the picture
// cache, the web fetcher, the cut-out maskers (learned and GrabCut), the system clipboard (read and
// written) and the session's events, the desktop's services, the save, print and share panels, the update
// checker, the first-run tour, the relaunch after a language choice) and every pool and queue of the
// application, and hands them to the classes below App as their Parts or as required references.
// One instance at a time, built after the application object; GUI thread only. Each service is built
// on first use.
class Services final {
public:
    // Builds the preferences and gives the sound board its output and the user's sound switch.
    Services();
    // The sound board falls silent and lets its output go.
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // The user's "Hollyquill" INI settings file, opened once for everyone who keeps settings in it.
    QSettings &settings();
    // The user's switches, in settings().
    Preferences &preferences();
    // Low-power mode as power-profiles-daemon tells it on the system bus.
    PowerProfile &powerProfile();
    // Whether the desktop asks for reduced motion, through the settings portal on the session bus.
    MotionPreference &motionPreference();
    // Whether the sheet may move, on powerProfile(); the shell gives it the sheet window to watch.
    SheetVisibility &sheetVisibility();
    // The folders of the running application: HOLLYQUILL_DOSSIER (scratch mode), else the user's
    // data folder + "/Hollyquill" (the temporary folder's when there is none) with the sync client's
    // folder as cloud root.
    static Storage::Settings storageSettings();
    // Starts this program again once this process has ended, and leaves the usual way (saving as at
    // every quit) whether or not the new run could be started: a new language is read at launch.
    static void relaunch();
    // The file store on storageSettings(), with settings(), the system clock and listWriter().
    Storage &storage();
    // Decoded cut-out pictures from storage()'s working folder.
    ImageCache &imageCache();
    // Pages and pictures of the web, for the pictures the user hands over.
    WebFetcher &webFetcher();
    // What the list store works with: timers and the system random source.
    ListStore::Parts storeParts();
    // What the open list's keeper works with, beside store: the pieces of storage(), pictures, timers and
    // reading pictures on workers.
    ListKeeper::Parts keeperParts(ListStore &store);
    // What the picture import works with: fetching through webFetcher(), resolving with it, cut-outs into
    // storage() by learnedMasker() with GrabCut as its fallback, and reading on workers; a picture on its
    // way gets maskKeeper() to set the learned mask up.
    PictureImport::Parts importParts();
    // The learned subject mask on the installed model: HOLLYQUILL_MODELE when set, else
    // share/hollyquill/models/u2netp.onnx beside the program's folder; read on its first use (the
    // start-up warms it up on a worker).
    const LearnedMasker &learnedMasker();
    // When learnedMasker() is set up and let go, on scheduler() and workers().
    LearnedMaskKeeper &maskKeeper();
    // The desktop's mail, reveal and open services; one for the run.
    std::shared_ptr<DesktopServices> desktopServices();
    // What the exporter works with: store, clipboard, pictures, the desktop's services, Qt's save and
    // print dialogs on window's sheet, the share menu and the per-user "Hollyquill-Partage" folder.
    Exporter::Parts exportParts(ListStore &store, std::function<QWidget *()> window);
    // The checker of the compiled-in release feed, telling on window.
    std::unique_ptr<UpdateController> updateController(QWidget *window);
    // The magic wand's watcher on the system clipboard, pausing while the session sleeps.
    ClipboardWatcher &clipboardWatcher();
    // Frames for what moves by itself, on a Qt timer that runs only while something subscribes.
    FrameClock &frameClock();
    // Delays on Qt timers of the GUI thread.
    Scheduler &scheduler();
    // The first-run tour, its "tutoVu" mark in settings() beside the preferences.
    Tutorial &tutorial();

    // ---- Background work: every pool and queue of the application is made here, once ----------------
    // Decoding, cut-outs, page reading and list-switch reads.
    QThreadPool &workers();
    // The sheet's looks painted ahead of showing a list.
    QThreadPool &looks();
    // The library's reads of list summaries and thumbnails.
    QThreadPool &readers();
    // The storage's one queue: list writes and removals, the open-list record, the sweep, restores and
    // the cloud folder switch, in the order asked.
    SerialQueue &listWriter();
    // The exporter's: files, the printer, copies and shares, one at a time.
    SerialQueue &exportQueue();
    // The threads that share the learned mask's network with the worker running it.
    QThreadPool &maskThreads();
    // The daily backups of the lists.
    SerialQueue &backupQueue();
    // The journal's watchdog of the GUI thread, while the journal is on.
    SerialQueue &watchdogQueue();

private:
    // First, so that they end last: what uses them has gone by then.
    std::unique_ptr<QThreadPool> m_workers;
    std::unique_ptr<QThreadPool> m_looks;
    std::unique_ptr<QThreadPool> m_readers;
    std::unique_ptr<QThreadPool> m_maskThreads;
    std::unique_ptr<SerialQueue> m_listWriter;
    std::unique_ptr<SerialQueue> m_exportQueue;
    std::unique_ptr<SerialQueue> m_backupQueue;
    std::unique_ptr<SerialQueue> m_watchdogQueue;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PowerProfile> m_powerProfile;
    std::unique_ptr<MotionPreference> m_motionPreference;
    std::unique_ptr<SheetVisibility> m_sheetVisibility;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<WebFetcher> m_webFetcher;
    std::shared_ptr<const SubjectMasker> m_masker;
    std::shared_ptr<const LearnedMasker> m_learned;
    std::unique_ptr<SystemClipboardCounter> m_clipboard;
    std::unique_ptr<SessionEvents> m_sessionEvents;
    std::unique_ptr<ClipboardWatcher> m_clipboardWatcher;
    std::unique_ptr<FrameClock> m_frameClock;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<LearnedMaskKeeper> m_maskKeeper; // after the scheduler, so that it ends first
    std::shared_ptr<DesktopServices> m_desktop;
    std::unique_ptr<Tutorial> m_tutorial;
};
