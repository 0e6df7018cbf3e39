#pragma once

#include "Model/Storage.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// What tests read of a storage's pieces beside its public behaviour.
struct StorageProbe {
    // What a look at "listes" finds, in listing order: the regular list files with their dates, and the
    // conflict copies (id the name begins with, path).
    struct Scan {
        std::map<QUuid, Storage::FileTime> lists;
        std::vector<std::pair<QUuid, QString>> copies;
    };

    static bool mirrorsLegacyFile(const Storage &s) { return s.isScratch(); }
    static ListFiles &files(Storage &s) { return s.files(); }
    static void restartWatcher(Storage &s) { s.changes().restartWatcher(); }
    static FolderWatcher *watcher(Storage &s) { return s.changes().watcher(); }
    static Scan scanLists(const Storage &s)
    {
        Scan scan;
        const ListFiles::Listing listing = s.files().read(ListFiles::Query{std::nullopt, ListFiles::Contents::names, true});
        for (const ListFiles::Found &found : listing.lists) {
            if (found.kind == FileSystem::Kind::regular)
                scan.lists[found.id] = found.stamp.modified;
        }
        for (const ListFiles::Other &other : listing.others) {
            if (other.copyOf && other.kind == FileSystem::Kind::regular)
                scan.copies.emplace_back(*other.copyOf, s.folders().lists() + '/' + other.name);
        }
        return scan;
    }
    static int countImages(Storage &s) { return s.changes().countImages(); }
    static Storage::FileTime modificationDate(const QString &path) { return FileSystem::modificationTimeOrPast(path); }
    static std::optional<Storage::FileTime> knownDate(const Storage &s, const QUuid &id)
    {
        return s.files().knownDate(id);
    }
    static std::map<QUuid, Storage::FileTime> knownDates(const Storage &s) { return s.files().knownDates(); }
    static int knownImageCount(Storage &s) { return s.changes().knownImageCount(); }
    static void setWorkingFolder(Storage &s, const QString &folder, bool inCloud) { s.folders().moveTo(folder, inCloud); }
    static void enqueue(Storage &s, std::function<void()> task) { s.files().afterWrites(std::move(task)); }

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
