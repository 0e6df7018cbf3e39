/*
 * Starts a helper program with a scenario name, points it through an environment variable at a
 * journal in a temporary folder, and reads that file back as raw bytes, parsed entries or
 * permission bits. A test calls run() first, which waits for the child to end, so the readers then
 * see what it wrote.
 */
#pragma once

// Runs journal scenarios in a child process (tests/helpers/JournalChild.cpp) and reads its journal.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace JournalTesting {

struct ChildRun {
    // Stays -1 when the child did not start, crashed or ran out of time.
    int exitCode = -1;
    QString out;
    QString err;
};

// One journal entry: its time and its message (which may span lines).
struct Entry {
    double time = 0;
    QString message;
};

class JournalRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must be declared after it.
    QString path = dir.filePath(QStringLiteral("journal.txt"));

    ChildRun run(const QString &scenario, const std::optional<QString> &journal)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a journal the variable is removed, as the child would otherwise inherit one set
        // for the test.
        if (journal)
            env.insert(QStringLiteral("HOLLYQUILL_JOURNAL"), *journal);
        else
            env.remove(QStringLiteral("HOLLYQUILL_JOURNAL"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(JOURNAL_CHILD), {scenario});
        ChildRun result;
        // On failure out and err stay empty too; a child still running is killed as the QProcess
        // goes.
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = child.exitCode();
        result.out = QString::fromUtf8(child.readAllStandardOutput());
        result.err = QString::fromUtf8(child.readAllStandardError());
        return result;
    }

    ChildRun run(const QString &scenario) { return run(scenario, path); }

    QByteArray bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Entries as written: a line starting with a time opens an entry, other lines continue it.
    QList<Entry> entries() const
    {
        // Exactly three decimals: "12.345 bonjour" gives 12.345 and "bonjour", while "12.3
        // bonjour" continues the entry before it.
        static const QRegularExpression stamp(QStringLiteral("^(\\d+\\.\\d{3}) (.*)$"));
        QList<Entry> found;
        QStringList lines = QString::fromUtf8(bytes()).split(QLatin1Char('\n'));
        // The split leaves an empty piece after the last line feed; an empty or absent file gives
        // just that piece, and so no entries.
        EXPECT_EQ(lines.takeLast(), QString()) << "the file ends with a line feed";
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = stamp.match(line);
            if (match.hasMatch())
                found.append({match.captured(1).toDouble(), match.captured(2)});
            else if (!found.isEmpty())
                found.last().message += QLatin1Char('\n') + line;
            else
                ADD_FAILURE() << "line without time: " << line.toStdString();
        }
        return found;
    }

    static QStringList messages(const QList<Entry> &entries)
    {
        QStringList all;
        for (const Entry &entry : entries)
            all << entry.message;
        return all;
    }

    mode_t mode() const
    {
        // Zeroed first, so a failed stat gives mode 0.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // The mask drops the file type: 0100600 becomes 0600.
        return info.st_mode & 07777;
    }
};

} // namespace JournalTesting
