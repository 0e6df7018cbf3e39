#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a JPEG stream's frame costs libjpeg before it gives a row: read from its markers up to its first
// scan. A picture sent in several scans (progressive, or one component at a time) is read whole into
// coefficients before any row comes out, whatever size it is scaled to: 2 bytes for each of the 64
// coefficients of every block of every component (6 bytes a pixel when no colour is subsampled), more
// than the picture itself.
namespace JpegFrame {

// The bytes of coefficients libjpeg holds for the whole picture; 0 when it is read in one scan, or when
// the bytes hold no frame before their first scan.
qint64 wholeCoefficientBytes(const QByteArray &bytes);

} // namespace JpegFrame
