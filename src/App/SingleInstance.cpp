#include "App/SingleInstance.h"

#include "Platform/DropFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr qint64 maximumWord = 16;

} // namespace

QString SingleInstance::serverName(const QString &localFolder)
{
    const QByteArray folder = QDir::cleanPath(QDir(localFolder).absolutePath()).toUtf8();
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
