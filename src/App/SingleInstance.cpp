#include "App/SingleInstance.h"

#include "Platform/DropFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maximumWord = 16;

// The folder as the system knows it: the device and inode of the deepest part of its path that exists
// (found as the system finds it: links followed, "a/link/.." where the link leads, then up), then the
// parts not made yet. One folder reached through a link, or mounted a second time elsewhere (a bind
// mount), is the same folder.
QString folderIdentity(const QString &folder)
{
    QString path = QDir::isAbsolutePath(folder) ? folder : QDir::currentPath() + QLatin1Char('/') + folder;
    QStringList notYet;
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            const QString rest = QDir::cleanPath(notYet.join(QLatin1Char('/')));
            return QStringLiteral("%1:%2/").arg(quint64(info.st_dev)).arg(quint64(info.st_ino)) +
                   (notYet.isEmpty() ? QString() : rest);
        }
        if (path == QLatin1String("/"))
            return QDir::cleanPath(folder);
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        notYet.prepend(path.mid(slash + 1));
        path.truncate(std::max<qsizetype>(slash, 1)); // "/" at the top
    }
}

} // namespace

QString SingleInstance::serverName(const QString &localFolder)
{
    const QByteArray folder = folderIdentity(localFolder).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    // In the user's own 0700 folder, never in the shared /tmp where another user could take the name.
    const std::optional<QString> own = DropFolder::privateFolder(QStringLiteral("Hollyquill-Instance"));
    if (!own)
        return QString();
    return *own + QStringLiteral("/hollyquill-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::askRunningToShow(const QString &name, int timeoutMs)
{
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(showWord);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            if (socket->bytesAvailable() > 0)
                readFrom(socket);
        }
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const QString &name)
{
    if (name.isEmpty())
        return false;
    // With access options Qt renames its socket into place, replacing one that is in use: ask first.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200))
        return false;
    // A socket file left by a copy that died: nobody answers on it.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    const QByteArray word = socket->read(maximumWord);
    if (word == showWord)
        emit showRequested();
    // Anything else is ignored; one word per connection.
    socket->disconnectFromServer();
}
