#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QSettings;
class QWidget;

// The chooser of pictures to cut out: Qt's own open dialog (the same labels on every desktop), on
// every picture type the application reads, opened where the person last chose pictures.
namespace PictureChooser {

// The name filters: every picture type first (the one selected), then one entry per type, by name.
QStringList nameFilters();

// Where the chooser opens: the folder of the last pictures chosen while it exists, else the pictures
// folder, else the home folder.
QString startFolder(const QSettings &settings);

// Asks over parent for pictures; none when cancelled. The folder of the chosen ones is kept in
// settings for the next time.
QList<QUrl> ask(QWidget *parent, QSettings &settings);

} // namespace PictureChooser
