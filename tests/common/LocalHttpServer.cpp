/*
 * Answers HTTP requests on a local port with fixed or computed responses and keeps the requests
 * for later questions. route() fills a table keyed by exact target; serve() collects the bytes of
 * a connection until the headers are complete, records the request, looks up its handler and
 * writes the answer, then closes or holds the connection as the response asks. The work runs in
 * slots, so the thread that owns the server must keep its event loop turning while a client waits.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one, so test programs can run side by side; url() reads
    // the number back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::isListening() const
{
    return m_server->isListening();
}

QUrl LocalHttpServer::url(const QString &target) const
{
    // target goes in last, so percent signs in it, as in /a%20b, are not taken for placeholders.
    // It must bring its own leading slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(target));
}

void LocalHttpServer::route(const QByteArray &target, Handler handler)
{
    // A second route for the same target replaces the first. The query is part of the key, so
    // /a?x=1 does not find /a.
    m_routes.insert(target, std::move(handler));
}

void LocalHttpServer::route(const QByteArray &target, const Response &response)
{
    route(target, [response](const Request &) { return response; });
}

LocalHttpServer::Response LocalHttpServer::ok(const QByteArray &contentType, const QByteArray &body)
{
    Response response;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    response.body = body;
    return response;
}

LocalHttpServer::Response LocalHttpServer::redirect(int status, const QByteArray &location)
{
    Response response;
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

int LocalHttpServer::count(const QByteArray &target) const
{
    int n = 0;
    for (const Request &request : m_requests)
        n += request.target == target ? 1 : 0;
    return n;
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Shared by the calls of the slot below, since a request may arrive in pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        // The property keeps a later readyRead from answering the same connection twice.
        if (end < 0 || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);

        Request request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Only the first colon splits: "Host: a:80" gives "Host" and "a:80". A line without a
            // name is skipped.
            if (colon > 0)
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        request.body = buffer->mid(end + 4);
        // Recorded before the lookup, so targets without a route are counted too.
        m_requests.append(request);

        Response response;
        const auto handler = m_routes.constFind(request.target);
        if (handler != m_routes.constEnd()) {
            response = (*handler)(request);
        } else {
            response = ok("text/html", "<html><title>introuvable</title></html>");
            response.status = 404;
        }

        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        for (const auto &[key, value] : response.headers)
            head += key + ": " + value + "\r\n";
        // A length would tell the client where the body ends, so the modes that hold the
        // connection open go without.
        if (response.withLength && !response.stall && !response.endless && response.trickleMs == 0)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + response.body);

        if (response.stall)
            return;
        if (response.endless) {
            // An empty chunk would never pass the size test below, and nothing would follow the
            // head.
            const QByteArray chunk = response.body.isEmpty() ? QByteArray(4096, 'x') : response.body;
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                // Topped up only when less than a chunk waits, so each write leaves under two
                // chunks queued, 8192 bytes for the default, however slowly the client reads.
                if (socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            });
            return;
        }
        if (response.trickleMs > 0) {
            // A child of the socket, so it stops when the socket is deleted.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("x");
            });
            timer->start(response.trickleMs);
            return;
        }
        // Closes only after the queued bytes are written.
        socket->disconnectFromHost();
    });
}
