#pragma once

#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"

#include <memory>

class ClipboardCounter;
class FrameClock;
class Scheduler;
class ClipboardWatcher;
class ImageCache;
class MotionPreference;
class PowerProfile;
class Preferences;
class SessionEvents;
class SheetVisibility;
class SubjectMasker;
class Tutorial;
class WebFetcher;

// The composition root: the one place that builds the real implementations (the user's settings file,
// the desktop's sound output, the power profile and the reduced-motion setting over D-Bus, the storage
// on the user's folders, the picture cache, the web fetcher, GrabCut, the system clipboard and the
// session's events) and hands them to the classes below App, which take their collaborators injected.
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

    // The user's switches, in the user's "Hollyquill" INI settings file.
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
    static Storage::Configuration storageConfiguration();
    // The file store on storageConfiguration().
    Storage &storage();
    // Decoded cut-out pictures from storage()'s working folder.
    ImageCache &imageCache();
    // Pages and pictures of the web, for the pictures the user hands over.
    WebFetcher &webFetcher();
    // What the list store works with: storage, pictures and reading them on workers.
    ListStore::Services storeServices();
    // What the picture import works with: fetching, GrabCut and reading on workers.
    PictureImport::Services importServices();
    // The magic wand's watcher on the system clipboard, pausing while the session sleeps.
    ClipboardWatcher &clipboardWatcher();
    // Frames for what moves by itself, on a Qt timer that runs only while something subscribes.
    FrameClock &frameClock();
    // Delays on Qt timers of the GUI thread.
    Scheduler &scheduler();
    // The first-run tour, its "tutoVu" mark in the user's settings file beside the preferences.
    Tutorial &tutorial();

private:
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PowerProfile> m_powerProfile;
    std::unique_ptr<MotionPreference> m_motionPreference;
    std::unique_ptr<SheetVisibility> m_sheetVisibility;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<WebFetcher> m_webFetcher;
    std::shared_ptr<const SubjectMasker> m_masker;
    std::unique_ptr<ClipboardCounter> m_clipboard;
    std::unique_ptr<SessionEvents> m_sessionEvents;
    std::unique_ptr<ClipboardWatcher> m_clipboardWatcher;
    std::unique_ptr<FrameClock> m_frameClock;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Tutorial> m_tutorial;
};
