#pragma once

#include <QString>

#include <optional>

// What the benchmarks read of a built application they start: its journal and its memory.
namespace BenchJournal {

// The whole text of a file, once there.
std::optional<QString> read(const QString &path);

// The longest stall the journal's watchdog reported, in seconds (0 when none over 0.3 s).
double longestStall(const QString &journal);

// "VmHWM" of a process, in MB.
double peakMemoryMB(qint64 pid);

} // namespace BenchJournal
