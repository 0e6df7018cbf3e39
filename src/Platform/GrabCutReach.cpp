#include "Platform/GrabCutReach.h"

#include "Platform/GrabCutSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace GrabCutReach {

namespace {

constexpr int components = 5;          // Gaussians of each of cv::grabCut's colour models
constexpr double leastReach = 0.015;   // of the longer side, the least margin the scissors always leave
constexpr double edgeBand = 0.03;      // of the longer side: a part this close to an edge runs off the picture
constexpr double leastPiece = 0.0002;  // of the picture, a part smaller than this is noise
constexpr int rounds = 3;              // of widening, the last one only to see that nothing is left
constexpr double mostMissed = 0.3;     // of the subject, the most one round may add to it

// One colour model as cv::grabCut keeps it (the weights, then the means, then the covariances), read
// as the logarithm of its likeliest Gaussian's density at a colour.
class Model {
public:
    bool read(const cv::Mat &m)
    {
        if (m.type() != CV_64FC1 || m.total() != static_cast<size_t>(components * 13) || !m.isContinuous())
            return false;
        const double *w = m.ptr<double>(0);
        const double *mean = w + components;
        const double *cov = mean + 3 * components;
        count = 0;
        for (int k = 0; k < components; ++k) {
            const cv::Matx33d c(cov + 9 * k);
            const double det = cv::determinant(c);
            if (!(w[k] > 0))
                continue;
            if (!(det > 0))
                return false;
            const cv::Matx33d inv = c.inv();
            Gaussian &g = gaussians[static_cast<size_t>(count++)];
            g.mean = {mean[3 * k], mean[3 * k + 1], mean[3 * k + 2]};
            g.inverse = {inv(0, 0), inv(1, 1), inv(2, 2), 2 * inv(0, 1), 2 * inv(0, 2), 2 * inv(1, 2)};
            g.offset = std::log(w[k]) - 0.5 * std::log(det);
        }
        return count > 0;
    }

    double logDensity(double r, double g, double b) const
    {
        double best = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < count; ++k) {
            const Gaussian &n = gaussians[static_cast<size_t>(k)];
            const double x = r - n.mean[0], y = g - n.mean[1], z = b - n.mean[2];
            const double q = n.inverse[0] * x * x + n.inverse[1] * y * y + n.inverse[2] * z * z +
                             n.inverse[3] * x * y + n.inverse[4] * x * z + n.inverse[5] * y * z;
            best = std::max(best, n.offset - 0.5 * q);
        }
        return best;
    }

private:
    struct Gaussian {
        std::array<double, 3> mean{};
        std::array<double, 6> inverse{}; // xx, yy, zz, 2xy, 2xz, 2yz of the inverse covariance
        double offset = 0;               // log(weight / sqrt(determinant))
    };
    std::array<Gaussian, components> gaussians{};
    int count = 0;
};

// The labelled parts of at least least pixels that keep band pixels away from every edge.
std::vector<int> partsAwayFromEdges(const cv::Mat &labels, const cv::Mat &stats, int band, int least)
{
    std::vector<int> kept;
    for (int i = 1; i < stats.rows; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= least && x >= band && y >= band && x + w <= labels.cols - band &&
            y + h <= labels.rows - band)
            kept.push_back(i);
    }
    return kept;
}

// 255 where labels hold one of the given parts.
cv::Mat partsOf(const cv::Mat &labels, int count, const std::vector<int> &parts)
{
    std::vector<uchar> keep(static_cast<size_t>(count), 0);
    for (const int i : parts)
        keep[static_cast<size_t>(i)] = 255;
    cv::Mat out(labels.size(), CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
        const int *l = labels.ptr<int>(y);
        uchar *o = out.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            o[x] = keep[static_cast<size_t>(l[x])];
    }
    return out;
}

} // namespace

cv::Mat likelySubject(const cv::Mat &rgb, const cv::Mat &fgModel, const cv::Mat &bgModel)
{
    cv::Mat likely = cv::Mat::zeros(rgb.size(), CV_8UC1);
    Model fg, bg;
    if (rgb.type() != CV_8UC3 || !fg.read(fgModel) || !bg.read(bgModel))
        return likely;
    for (int y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b *row = rgb.ptr<cv::Vec3b>(y);
        uchar *out = likely.ptr<uchar>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const double r = row[x][0], g = row[x][1], b = row[x][2];
            out[x] = fg.logDensity(r, g, b) > bg.logDensity(r, g, b) ? 255 : 0;
        }
    }
    return likely;
}

cv::Mat beyondCut(const cv::Mat &likely, const cv::Mat &subject)
{
    // The likely subject connected to the subject.
    cv::Mat labels;
    const int count = cv::connectedComponents(likely | subject, labels, 8, CV_32S);
    std::vector<int> touching;
    std::vector<uchar> seen(static_cast<size_t>(count), 0);
    for (int y = 0; y < subject.rows; ++y) {
        const uchar *s = subject.ptr<uchar>(y);
        const int *l = labels.ptr<int>(y);
        for (int x = 0; x < subject.cols; ++x) {
            if (s[x] && !seen[static_cast<size_t>(l[x])]) {
                seen[static_cast<size_t>(l[x])] = 1;
                touching.push_back(l[x]);
            }
        }
    }
    const cv::Mat connected = partsOf(labels, count, touching);

    // Its parts beyond the least reach of the scissors, away from the edges.
    const int longer = std::max(subject.cols, subject.rows);
    const cv::Mat outside = connected & (GrabCutSteps::cutAround(subject, leastReach) == 0);
    cv::Mat parts, stats, centroids;
    const int n = cv::connectedComponentsWithStats(outside, parts, stats, centroids, 8, CV_32S);
    const int band = std::max(1, static_cast<int>(std::lround(edgeBand * longer)));
    const int least = std::max(1, static_cast<int>(std::lround(leastPiece * static_cast<double>(subject.total()))));
    return partsOf(parts, n, partsAwayFromEdges(parts, stats, band, least));
}

std::optional<cv::Mat> widened(const cv::Mat &likely, const cv::Mat &subject)
{
    cv::Mat whole = subject.clone();
    for (int round = 0; round < rounds; ++round) {
        const cv::Mat beyond = beyondCut(likely, whole);
        const int more = cv::countNonZero(beyond);
        if (more == 0)
            return whole;
        if (round == rounds - 1 || more > mostMissed * cv::countNonZero(whole))
            return std::nullopt;
        whole |= beyond;
    }
    return whole;
}

} // namespace GrabCutReach
