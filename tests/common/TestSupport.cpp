/*
 * Gives tests a private home, folders that refuse writes and a wait that keeps the event loop
 * running. enterPrivateMounts() sets one flag for the whole process; the disk classes read it to
 * choose between real mounts, changed permissions and giving up with a reason. refusingDisks()
 * wraps both classes as makers whose result undoes the trouble when released.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(HOLLYQUILL_TEST_DATA "/") + name;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // One last look, as the events just handled may have made it true.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning when no events are waiting.
        QThread::msleep(1);
    }
    return true;
}

std::optional<std::string> makePrivateHome(const char *prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp writes the unique name into pattern itself, which folder() and the returned root
    // then use.
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const auto folder = [&pattern](const char *name) {
        const std::string path = pattern + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    };
    ::setenv("HOME", folder("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder("data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", folder("cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    ::setenv("TMPDIR", folder("tmp").c_str(), 1);
    for (const char *name : {"HOLLYQUILL_JOURNAL", "HOLLYQUILL_DOSSIER", "HOLLYQUILL_NUAGE", "HOLLYQUILL_DEMO",
                             "HOLLYQUILL_POSITIONS"})
        ::unsetenv(name);
    return pattern;
}

namespace {

bool privateMounts = false;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

const char fillerName[] = "/.remplissage";

} // namespace

void enterPrivateMounts()
{
    // The order matters: the mount call may run only once the process has its own namespace.
    // Marking the whole tree private keeps later mounts from spreading back to the namespace it
    // came from.
    privateMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool hasPrivateMounts()
{
    return privateMounts;
}

ReadOnlyFolder::ReadOnlyFolder(const QString &path) : m_path(path)
{
    const QByteArray folder = native(path);
    if (privateMounts) {
        // Linux does not apply the read-only flag while binding, so a remount sets it. m_mounted
        // is kept apart from m_made: when just the remount fails, undo() still has a mount to take
        // off.
        m_mounted = ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_made = m_mounted && ::mount(nullptr, folder.constData(), nullptr,
                                      MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!m_made)
            m_why = QStringLiteral("no read-only mount: ") + systemError();
        return;
    }
    if (::geteuid() == 0) {
        m_why = QStringLiteral("run as root without a mount namespace of its own: permissions stop nothing");
        return;
    }
    m_made = ::chmod(folder.constData(), 0555) == 0;
    if (!m_made)
        m_why = systemError();
}

void ReadOnlyFolder::undo()
{
    const QByteArray folder = native(m_path);
    // Detached lazily, so a file still open in the folder does not hold the unmount back.
    if (m_mounted)
        ::umount2(folder.constData(), MNT_DETACH);
    else if (m_made)
        ::chmod(folder.constData(), 0755);
    // Cleared so that the destructor's call after an explicit undo() does nothing.
    m_mounted = m_made = false;
}

SmallDisk::SmallDisk(const QString &path, qint64 bytes) : m_path(path)
{
    if (!privateMounts) {
        m_why = QStringLiteral("no mount namespace of its own (not run as root)");
        return;
    }
    QDir().mkpath(path);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // Mounted over the folder, so files already in it are hidden until the unmount.
    m_made = ::mount("tmpfs", native(path).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!m_made)
        m_why = QStringLiteral("no small disk: ") + systemError();
}

SmallDisk::~SmallDisk()
{
    if (m_made)
        ::umount2(native(m_path).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const int fd = ::open(native(m_path + fillerName).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    static const QByteArray block(4096, 'x');
    // Whole blocks need far fewer calls: 256 KiB takes at most 64 of them. A short write still
    // counts as progress; the loop ends when nothing more is accepted.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // What a block left: byte by byte.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::empty()
{
    ::unlink(native(m_path + fillerName).constData());
}

std::vector<DiskTrouble> refusingDisks()
{
    return {
        {"read-only folder",
         [](const QString &folder, QString &why) -> std::shared_ptr<void> {
             // A shared_ptr<void> made from a typed one still runs the typed destructor, so
             // dropping the result restores the folder.
             auto readOnly = std::make_shared<ReadOnlyFolder>(folder);
             why = readOnly->why();
             return readOnly->made() ? readOnly : nullptr;
         },
         QStringLiteral("Je n'ai pas le droit d'écrire dans ton dossier, je n'arrive pas à enregistrer 😟")},
        {"full disk",
         [](const QString &folder, QString &why) -> std::shared_ptr<void> {
             auto disk = std::make_shared<SmallDisk>(folder, 256 * 1024);
             why = disk->why();
             // Without this check fill() would write into the ordinary folder until the real disk
             // was full.
             if (!disk->made())
                 return nullptr;
             disk->fill();
             return disk;
         },
         QStringLiteral("Le disque est plein, je n'arrive plus à enregistrer 😟 Il faut faire un peu de place.")},
    };
}

} // namespace TestSupport
