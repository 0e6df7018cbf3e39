#pragma once

#include <QImage>
#include <QString>

// Saves a render for a person to look at when HOLLYQUILL_RENDERS names a folder.
inline void keepRender(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("HOLLYQUILL_RENDERS");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name);
}
