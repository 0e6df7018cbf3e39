#pragma once

#include <QString>

#include <functional>

class QWidget;
class SerialQueue;

// What the shell adds to the journal: the launch line, the click trace, the watchdog of the GUI
// thread and the view-tree description. Each does nothing while the journal is off.
namespace Diagnostics {

// Launch line, click trace and watchdog; once, after launching has finished. The watchdog runs on
// watch, which it holds until the application goes or watch ends.
void start(SerialQueue &watch);

// One entry listing the widget tree under window (and the scene items of its graphics views)
// down to depth 6.
void describeViews(QWidget *window, const QString &label);

// One entry once widget has painted for the first time, another once it has painted with whole() true
// (every gift shown).
void noteFirstPaint(QWidget *widget, std::function<bool()> whole);

} // namespace Diagnostics
