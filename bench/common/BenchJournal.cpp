/*
 * Pulls figures out of a running application's journal and /proc status with regular expressions.
 * A file that cannot be opened is treated as empty text, so both figures fall back to 0 instead of
 * failing.
 */
#include "BenchJournal.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace BenchJournal {

std::optional<QString> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

double longestStall(const QString &journal)
{
    static const QRegularExpression busy(QStringLiteral("app occupée pendant ([0-9.]+) s"));
    double longest = 0;
    auto it = busy.globalMatch(read(journal).value_or(QString()));
    while (it.hasNext())
        longest = std::max(longest, it.next().captured(1).toDouble());
    return longest;
}

double peakMemoryMB(qint64 pid)
{
    const QString status = read(QStringLiteral("/proc/%1/status").arg(pid)).value_or(QString());
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+([0-9]+) kB"));
    const QRegularExpressionMatch match = peak.match(status);
    // The kernel's figure is in kB: 204800 kB comes out as 200.
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

} // namespace BenchJournal
