#pragma once

// The subjects outlined by hand over the benchmark's photographs, and what a cut around a mask keeps of
// them, for the maskers' tests.

#include "Platform/SubjectMasker.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

namespace Outlines {

// Share of the drawn subject a cut around the mask keeps: the mask's convex hull widened by the
// scissors' least margin (3.5 % of the longer side). Without a mask the whole picture is kept.
inline double keptByCut(const std::optional<SubjectMasker::Mask> &mask, const QImage &truth)
{
    if (!mask)
        return 1;
    const cv::Mat subject(mask->height, mask->width, CV_8UC1, const_cast<std::uint8_t *>(mask->bytes.data()));
    std::vector<cv::Point> points, hull;
    cv::findNonZero(subject, points);
    cv::convexHull(points, hull);
    cv::Mat cut = cv::Mat::zeros(subject.size(), CV_8UC1);
    cv::fillConvexPoly(cut, hull, cv::Scalar(255));
    const int r = static_cast<int>(0.035 * std::max(mask->width, mask->height));
    cv::dilate(cut, cut, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * r + 1, 2 * r + 1}));
    const QImage t = truth.scaled(mask->width, mask->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long drawn = 0, kept = 0;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            const bool in = t.constScanLine(y)[x] >= 128;
            drawn += in;
            kept += in && cut.at<uchar>(y, x) != 0;
        }
    }
    return drawn ? static_cast<double>(kept) / static_cast<double>(drawn) : 1.0;
}

// The subject outlined by hand over a photograph of the benchmark's set (subjects.json, points in
// percent), at the given size.
inline QImage outlined(const QString &name, const QSize &size)
{
    QFile file(QStringLiteral(HOLLYQUILL_PHOTOS "/subjects.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QPolygonF outline;
    for (const QJsonValue &point : QJsonDocument::fromJson(file.readAll()).object().value(name).toArray())
        outline << QPointF(point[0].toDouble() * size.width() / 100,
                           point[1].toDouble() * size.height() / 100);
    QImage truth(size, QImage::Format_Grayscale8);
    truth.fill(0);
    QPainter painter(&truth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline);
    return truth;
}

} // namespace Outlines
