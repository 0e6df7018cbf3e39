/*
 * Turns inotify events on a folder, two of its subfolders and its parent into one delayed handler
 * call. The notifier wakes readEvents, which drains the descriptor and hands each event to take; a
 * batch with at least one event that counts goes to fire, whose single-shot timer runs the
 * handler. watches_ maps watch descriptors to paths, so take can tell where an event came from.
 * After stop, fd_ is -1 and nothing reopens it.
 */
#include "Platform/FolderWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <array>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM
                                    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// On the parent: only folders arriving there.
constexpr std::uint32_t arrivalMask = IN_CREATE | IN_MOVED_TO;

bool isFolderArrival(const inotify_event &event)
{
    return (event.mask & IN_ISDIR) && (event.mask & arrivalMask) && event.len > 0;
}

const QStringList &watchedSubfolders()
{
    static const QStringList names{QStringLiteral("listes"), QStringLiteral("Découpages")};
    return names;
}

} // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::create(const QString &folder, std::function<void()> handler,
                                                     int debounce)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<FolderWatcher>(new FolderWatcher(folder, std::move(handler), fd, debounce));
}

FolderWatcher::FolderWatcher(const QString &folder, std::function<void()> handler, int fd, int debounce)
    : folder_(QDir::cleanPath(folder)), handler_(std::move(handler)), fd_(fd)
{
    pending_.setSingleShot(true);
    pending_.setTimerType(Qt::PreciseTimer);
    pending_.setInterval(debounce);
    connect(&pending_, &QTimer::timeout, this, [this] {
        if (handler_)
            handler_();
    });

    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);

    // The parent comes first: a folder made between the two calls is then caught by watchFolder or
    // by an arrival event.
    parentWatch_ = addWatch(QFileInfo(folder_).path(), arrivalMask);
    watchFolder();
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

int FolderWatcher::addWatch(const QString &path, std::uint32_t mask)
{
    // A missing path or a plain file gives -1 and is not recorded; a directory already watched
    // gives its existing descriptor again.
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), mask | IN_ONLYDIR);
    if (wd >= 0)
        watches_.insert(wd, path);
    return wd;
}

// The folder and those of its subfolders that are there.
void FolderWatcher::watchFolder()
{
    addWatch(folder_, watchMask);
    for (const QString &name : watchedSubfolders())
        addWatch(QDir(folder_).filePath(name), watchMask);
}

void FolderWatcher::fire()
{
    if (fd_ < 0)
        return;
    // Restarts a running countdown: at 400 ms, batches at 0 and 300 give one call at 700.
    pending_.start();
}

void FolderWatcher::stop()
{
    pending_.stop();
    if (fd_ < 0)
        return;
    // The notifier goes before the descriptor it listens on is closed.
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    watches_.clear();
    parentWatch_ = -1;
}

bool FolderWatcher::take(const inotify_event &event)
{
    if (event.mask & IN_IGNORED) {
        watches_.remove(event.wd);
        if (event.wd != parentWatch_)
            return true;
        parentWatch_ = -1;
        return false;
    }
    const QString name = event.len > 0 ? QFile::decodeName(event.name) : QString();
    // A queue overflow event has wd -1; without the >= 0 test it would match a lost parent watch
    // and be dropped instead of counting as a change.
    if (parentWatch_ >= 0 && event.wd == parentWatch_) {
        // Only the folder itself made again (or moved in) matters beside it.
        if (!isFolderArrival(event) || name != QFileInfo(folder_).fileName())
            return false;
        watchFolder();
        return true;
    }
    // A watched subfolder made again (or moved in) needs a new watch.
    if (isFolderArrival(event) && watches_.value(event.wd) == folder_ && watchedSubfolders().contains(name))
        addWatch(QDir(folder_).filePath(name), watchMask);
    return true;
}

void FolderWatcher::readEvents()
{
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    bool any = false;
    for (;;) {
        // Non-blocking, so an empty queue gives -1 and ends the loop.
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
            // Records vary in length: a 16-byte header with len 32 advances 48.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // take stands left of || because it also updates watches and must run for every event.
            any = take(*event) || any;
        }
    }
    if (any)
        fire();
}
