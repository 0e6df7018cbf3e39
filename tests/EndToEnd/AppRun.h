#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// One run of the built application in folders of its own: home, settings, list folder, runtime and
// temporary files and an output folder, all under one temporary root, on the offscreen platform. The
// root is short: the instance socket in the runtime folder must fit a socket address.
class AppRun {
public:
    AppRun();

    bool isValid() const { return m_root.isValid(); }
    QString path(const QString &name) const { return QDir(m_root.path()).filePath(name); }
    QString dossier() const { return path(QStringLiteral("dossier")); }
    QString output() const { return path(QStringLiteral("sortie")); }

    // The child's environment; tests add to it before start().
    QProcessEnvironment env;

    void start(const QStringList &arguments = {});
    // Waits for the end; a run still going after timeoutMs is killed and answers none.
    std::optional<int> finish(int timeoutMs);
    // Lines written to standard output so far.
    QStringList stdoutLines();
    QProcess &process() { return m_process; }

    // A picture of a plain red subject on a transparent background named "Velo__49 €.png" (a title and
    // a price) in folder; its path, empty on failure.
    static QString makePicture(const QString &folder);
    // The whole content of a file, none when it cannot be read.
    static std::optional<QByteArray> read(const QString &path);
    // Runs the event loop until the file holds text, or the time is up.
    static bool waitForText(const QString &path, const QString &text, int timeoutMs);

private:
    QTemporaryDir m_root;
    // The session's runtime folder, kept short: local socket paths are limited to 107 bytes.
    QTemporaryDir m_runtime{QStringLiteral("/tmp/hq-XXXXXX")};
    QProcess m_process;
    QByteArray m_stdout;
};
