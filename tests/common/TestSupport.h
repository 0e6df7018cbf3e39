#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// Folder of the checked-in fixtures.
QString dataPath(const QString &name);

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// Points HOME, the XDG folders and TMPDIR at fresh folders under a new temporary root and unsets the
// HOLLYQUILL_ variables, so nothing touches the real home. Call before the application object exists.
// Returns the root, or none when it cannot be made.
std::optional<std::string> makePrivateHome(const char *prefix);

// Run as root, gives the process a mount namespace of its own, where tests may mount file systems that
// end with the process. Call first in main, while the process has one thread.
void enterPrivateMounts();
bool hasPrivateMounts();

// A folder that refuses writes until undone or gone: bound read-only over itself where the process has
// mounts of its own, else its write permission taken away (which stops every user but root).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder() { undo(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    // Whether the folder refuses writes; otherwise why not, for a skipped test.
    bool made() const { return m_made; }
    QString why() const { return m_why; }
    void undo();

private:
    QString m_path;
    bool m_mounted = false;
    bool m_made = false;
    QString m_why;
};

// A small file system of its own mounted at path (made when missing), that can be filled up and emptied;
// only where the process has mounts of its own.
class SmallDisk {
public:
    explicit SmallDisk(const QString &path, qint64 bytes = 1024 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool made() const { return m_made; }
    QString why() const { return m_why; }
    // Takes every byte left; empty() gives them back.
    void fill();
    void empty();

private:
    QString m_path;
    bool m_made = false;
    QString m_why;
};

// A folder refusing writes as a disk does, with what the application says of it.
struct DiskTrouble {
    const char *what;
    // Makes the trouble at the folder, kept until the result goes; none, saying why, where it cannot be made.
    std::function<std::shared_ptr<void>(const QString &folder, QString &why)> make;
    QString said;
};
// A read-only folder and a full disk.
std::vector<DiskTrouble> refusingDisks();

} // namespace TestSupport
