#pragma once

#include "Model/Storage.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// What tests read of a storage's records, scans and watcher beside its public behaviour.
struct StorageProbe {
    static bool mirrorsLegacyFile(const Storage &s) { return s.mirrorsLegacyFile(); }
    static void restartWatcher(Storage &s) { s.restartWatcher(); }
    static FolderWatcher *watcher(const Storage &s) { return s.watcher(); }
    static Storage::Scan scanLists(const Storage &s) { return s.scanLists(); }
    static int countImages(const Storage &s) { return s.countImages(); }
    static Storage::FileTime modificationDate(const QString &path) { return Storage::modificationDate(path); }
    static std::optional<Storage::FileTime> knownDate(const Storage &s, const QUuid &id) { return s.knownDate(id); }
    static std::map<QUuid, Storage::FileTime> knownDates(const Storage &s) { return s.knownDates(); }
    static int knownImageCount(const Storage &s) { return s.knownImageCount(); }
    static void setWorkingFolder(Storage &s, const QString &folder, bool inCloud)
    {
        s.setWorkingFolder(folder, inCloud);
    }
    static void enqueue(Storage &s, std::function<void()> task) { s.enqueue(std::move(task)); }

    // Holds the storage's writer, as a slow disk would, until released (at the latest when it goes
    // or after 30 s): what the writer is asked meanwhile waits behind it.
    class WriterGate {
    public:
        explicit WriterGate(Storage &s) : state_(std::make_shared<State>())
        {
            enqueue(s, [state = state_] {
                std::unique_lock held(state->lock);
                state->change.wait_for(held, std::chrono::seconds(30), [&] { return state->open; });
            });
        }
        ~WriterGate() { release(); }
        WriterGate(const WriterGate &) = delete;
        WriterGate &operator=(const WriterGate &) = delete;
        void release()
        {
            {
                std::lock_guard held(state_->lock);
                state_->open = true;
            }
            state_->change.notify_all();
        }

    private:
        struct State {
            std::mutex lock;
            std::condition_variable change;
            bool open = false;
        };
        std::shared_ptr<State> state_;
    };
};
