#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and local folder: a later launch asks the running one to show its
// sheet and leaves. The socket is the user's own and understands one fixed word.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The word a later launch sends.
    static constexpr const char *showWord = "montrer";

    // The socket's path, in the user's private runtime folder: the user id and a hash of the local
    // folder's identity (the device and inode of the folder, or of what exists of its path), so scratch
    // and test copies on other folders never meet and one folder reached through a link or mounted a
    // second time elsewhere is the same folder. Empty when there is no private folder (then every launch
    // runs on its own).
    static QString serverName(const QString &localFolder);

    // Whether a running copy listening on name took the word (waits at most timeoutMs).
    static bool askRunningToShow(const QString &name, int timeoutMs = 1000);

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Listens on name, taking over a socket no one answers on any more; false when that fails.
    bool listen(const QString &name);

signals:
    // A later launch asked for the sheet.
    void showRequested();

private:
    void readFrom(class QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
