#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: one response per connection, then close.
class LocalHttpServer final : public QObject {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as sent
        Headers headers;   // in the order sent
        QByteArray body;

        // The first header of that name (case-insensitive), or a null array.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response {
        int status = 200;
        Headers headers;
        QByteArray body;
        bool withLength = true; // else the body ends when the connection closes
        bool stall = false;     // after the body, send nothing more and keep the connection open
        bool endless = false;   // after the body, repeat it for as long as the client reads
        int trickleMs = 0;      // after the body, one more byte every trickleMs, never closing
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool isListening() const;
    QUrl url(const QString &target) const;

    void route(const QByteArray &target, Handler handler);
    void route(const QByteArray &target, const Response &response);

    // Shorthands for common answers.
    static Response ok(const QByteArray &contentType, const QByteArray &body);
    static Response redirect(int status, const QByteArray &location);

    QList<Request> requests() const { return m_requests; }
    int count(const QByteArray &target) const;

private:
    void serve(QTcpSocket *socket);

    QTcpServer *m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<Request> m_requests;
};
