#pragma once

// Reading and copying the source tree, for the checks that run over src/.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace SourceTree {

inline bool isSource(const QString &name)
{
    static const QStringList endings{QStringLiteral(".h"), QStringLiteral(".hpp"), QStringLiteral(".cpp"),
                                     QStringLiteral(".cc"), QStringLiteral(".h.in")};
    return std::any_of(endings.begin(), endings.end(), [&](const QString &e) { return name.endsWith(e); });
}

// Every source file under root, by path relative to it.
inline QStringList sourcesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isSource(path))
            files << QDir(root).relativeFilePath(path);
    }
    files.sort();
    return files;
}

// Hands each line of a file to read, with its number from 1; nothing when it cannot be opened.
template <typename Read>
void eachLine(const QString &path, Read read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    int number = 0;
    while (!file.atEnd())
        read(++number, QString::fromUtf8(file.readLine()));
}

inline void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

inline void append(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append)) << path.toStdString();
    file.write(text);
}

inline void copyTree(const QString &from, const QString &to)
{
    for (const QString &relative : sourcesUnder(from)) {
        QDir().mkpath(QFileInfo(QDir(to).filePath(relative)).path());
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(relative), QDir(to).filePath(relative)));
    }
}

inline int lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count('\n'));
}

inline std::string lines(const QStringList &faults)
{
    return faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace SourceTree
