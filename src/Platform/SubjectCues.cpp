/*
 * Turns an RGB picture into float maps that guess where its subject lies, and into numbered
 * patches of even colour. of() converts to Lab once and feeds that to the border and edge cues,
 * while the focus and saliency cues work on grey; the weighted sum is then damped by the centre
 * prior, blurred and stretched. regions() takes a separate path: smooth, cluster the colours, give
 * each pixel a colour index, then number the connected parts. The only state shared between calls
 * is the once flag in prepareTables(), which labOf() passes before converting.
 */
#include "Platform/SubjectCues.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace SubjectCues {

namespace {

constexpr int salientSide = 64;         // of the square the saliency is estimated on
constexpr int borderColours = 6;        // clusters of the border's colours
constexpr double minClusterShare = 0.05; // of the border a colour needs to count as background
constexpr double centreSpread = 0.38;   // of each side, the centre prior's standard deviation
constexpr int regionColours = 8;        // clusters the even-colour regions come from
constexpr double ringShare = 0.04;      // of the shorter side, the border ring the colours come from

// Stretched to 0…1 between its lowest value and a high percentile; flat maps give zeros.
cv::Mat stretched(const cv::Mat &map, double percentile = 0.98)
{
    std::vector<float> values(map.begin<float>(), map.end<float>());
    if (values.empty())
        return map.clone();
    // With 4096 values this is rank 4013, so the top 2 % saturate at 1 and a few extreme pixels
    // cannot squash the rest.
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(percentile * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    double lo = 0;
    cv::minMaxLoc(map, &lo);
    const double hi = *at;
    // A flat map would divide by zero or blow noise up to full range.
    if (hi - lo < 1e-6)
        return cv::Mat::zeros(map.size(), CV_32F);
    cv::Mat out = (map - lo) / (hi - lo);
    return cv::min(out, 1.0);
}

float squared(const cv::Vec3f &v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

// Separate from labOf because prepareTables runs it inside call_once; going through labOf there
// would re-enter the same flag and never return.
cv::Mat convertedToLab(const cv::Mat &rgb)
{
    cv::Mat f, lab;
    // Float Lab conversion expects channels in 0…1, so the bytes are scaled first.
    rgb.convertTo(f, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(f, lab, cv::COLOR_RGB2Lab);
    return lab;
}

cv::Mat labOf(const cv::Mat &rgb)
{
    SubjectCues::prepareTables();
    return convertedToLab(rgb);
}

// Distance of each colour to the nearest of the border's main colours.
cv::Mat borderDistance(const cv::Mat &lab)
{
    // A 400 by 300 picture gets a ring of 12 pixels; very small ones still get 2.
    const int t = std::max(2, static_cast<int>(std::lround(ringShare * std::min(lab.cols, lab.rows))));
    std::vector<cv::Vec3f> ring;
    for (int y = 0; y < lab.rows; ++y) {
        const bool band = y < t || y >= lab.rows - t;
        const cv::Vec3f *row = lab.ptr<cv::Vec3f>(y);
        for (int x = 0; x < lab.cols; ++x)
            if (band || x < t || x >= lab.cols - t)
                ring.push_back(row[x]);
    }
    // A view on ring's memory, one colour per row: ring must neither grow nor go away while
    // samples is used.
    const cv::Mat samples(static_cast<int>(ring.size()), 3, CV_32F, ring.data());
    cv::Mat labels, centres;
    // kmeans refuses more clusters than samples.
    const int k = std::min(borderColours, samples.rows);
    cv::kmeans(samples, k, labels, cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 10, 0.5), 1,
               cv::KMEANS_PP_CENTERS, centres);
    std::vector<int> members(static_cast<size_t>(k), 0);
    for (int i = 0; i < labels.rows; ++i)
        ++members[static_cast<size_t>(labels.at<int>(i))];
    std::vector<cv::Vec3f> kept;
    // Drops colours that touch little of the border, such as a subject cut by the frame. With at
    // most 6 clusters the largest holds at least a sixth of the samples, so kept is never empty.
    for (int i = 0; i < k; ++i)
        if (members[static_cast<size_t>(i)] >= minClusterShare * samples.rows)
            kept.push_back(centres.at<cv::Vec3f>(i));

    cv::Mat distance(lab.size(), CV_32F);
    for (int y = 0; y < lab.rows; ++y) {
        const cv::Vec3f *row = lab.ptr<cv::Vec3f>(y);
        float *out = distance.ptr<float>(y);
        for (int x = 0; x < lab.cols; ++x) {
            float best = 1e18f;
            for (const cv::Vec3f &c : kept)
                best = std::min(best, squared(row[x] - c));
            // Comparing squares picks the same nearest colour, so one root per pixel is enough.
            out[x] = std::sqrt(best);
        }
    }
    return stretched(distance);
}

// Local sharpness: a subject in focus over a blurred background.
cv::Mat focus(const cv::Mat &rgb)
{
    cv::Mat grey, detail;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    // Float output keeps the negative responses, which the absolute value then counts as detail
    // too.
    cv::Laplacian(grey, detail, CV_32F, 3);
    detail = cv::abs(detail);
    // Spreads sharpness from thin edges over the areas around them; a longer side of 800 gives a
    // sigma of 20 pixels.
    cv::GaussianBlur(detail, detail, {0, 0}, std::max(rgb.cols, rgb.rows) / 40.0);
    return stretched(detail);
}

// Separable: the product of a Gaussian along each axis.
cv::Mat centrePrior(const cv::Size &size)
{
    auto along = [](int n) {
        std::vector<double> g(static_cast<size_t>(n));
        const double s = centreSpread * n;
        for (int i = 0; i < n; ++i) {
            // Measured from pixel centres, so the curve is symmetric. For n = 100, s is 38 and the
            // first pixel gets d = -1.30 and weight 0.43; a corner, the product of two, gets about
            // 0.18.
            const double d = (i + 0.5 - n / 2.0) / s;
            g[static_cast<size_t>(i)] = std::exp(-0.5 * d * d);
        }
        return g;
    };
    const std::vector<double> gx = along(size.width);
    const std::vector<double> gy = along(size.height);
    cv::Mat prior(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        float *row = prior.ptr<float>(y);
        for (int x = 0; x < size.width; ++x)
            row[x] = static_cast<float>(gx[static_cast<size_t>(x)] * gy[static_cast<size_t>(y)]);
    }
    return prior;
}

cv::Mat edges(const cv::Mat &lab)
{
    cv::Mat gx, gy, magnitude;
    cv::Sobel(lab, gx, CV_32F, 1, 0);
    cv::Sobel(lab, gy, CV_32F, 0, 1);
    // Summed over the three Lab channels, so an edge between two colours of equal lightness still
    // shows.
    cv::Mat squares = gx.mul(gx) + gy.mul(gy);
    cv::Mat channels[3];
    cv::split(squares, channels);
    cv::sqrt(channels[0] + channels[1] + channels[2], magnitude);
    return stretched(magnitude, 0.99);
}

// Spectral residual saliency (Hou and Zhang, 2007) of a grey square copy, at that square's size.
cv::Mat saliency(const cv::Mat &rgb, int side)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    // The fixed square ignores the aspect ratio and keeps the transform's cost independent of the
    // picture's size.
    cv::resize(grey, grey, {side, side}, 0, 0, cv::INTER_AREA);
    cv::Mat planes[] = {cv::Mat_<float>(grey), cv::Mat::zeros(grey.size(), CV_32F)};
    cv::Mat spectrum;
    cv::merge(planes, 2, spectrum);
    cv::dft(spectrum, spectrum);
    cv::split(spectrum, planes);
    cv::Mat magnitude, angle, logMagnitude, smooth;
    cv::cartToPolar(planes[0], planes[1], magnitude, angle);
    // The small term keeps the logarithm finite where a frequency is absent.
    cv::log(magnitude + 1e-6f, logMagnitude);
    cv::blur(logMagnitude, smooth, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE);
    // What remains is each amplitude relative to its neighbourhood: 100 where the log average
    // corresponds to 10 becomes 10, and an ordinary one becomes about 1.
    cv::exp(logMagnitude - smooth, magnitude);
    // The phase goes back unchanged, since it holds where things are in the picture.
    cv::polarToCart(magnitude, angle, planes[0], planes[1]);
    cv::merge(planes, 2, spectrum);
    cv::dft(spectrum, spectrum, cv::DFT_INVERSE | cv::DFT_SCALE);
    cv::split(spectrum, planes);
    cv::magnitude(planes[0], planes[1], magnitude);
    cv::Mat map = magnitude.mul(magnitude);
    cv::GaussianBlur(map, map, {0, 0}, 2.5);
    return map;
}

// The index of the nearest centre for each colour.
cv::Mat nearest(const cv::Mat &lab, const cv::Mat &centres)
{
    const std::vector<cv::Vec3f> c(centres.begin<cv::Vec3f>(), centres.end<cv::Vec3f>());
    cv::Mat cluster(lab.size(), CV_8UC1);
    for (int y = 0; y < lab.rows; ++y) {
        const cv::Vec3f *row = lab.ptr<cv::Vec3f>(y);
        uchar *out = cluster.ptr<uchar>(y);
        for (int x = 0; x < lab.cols; ++x) {
            int best = 0;
            float least = 1e30f;
            for (size_t k = 0; k < c.size(); ++k) {
                const float d = squared(row[x] - c[k]);
                // The strict comparison gives a tie to the lower index.
                if (d < least) {
                    least = d;
                    best = static_cast<int>(k);
                }
            }
            out[x] = static_cast<uchar>(best);
        }
    }
    return cluster;
}

// Each connected part (4-neighbours) of equal values numbered from 0, in one pass with a union-find of
// provisional labels; the count of parts in count.
cv::Mat equalParts(const cv::Mat &cluster, int &count)
{
    cv::Mat out(cluster.size(), CV_32S);
    std::vector<int> parent;
    auto root = [&](int i) {
        // Halves the path while climbing, which keeps later look-ups short.
        while (parent[static_cast<size_t>(i)] != i)
            i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    for (int y = 0; y < cluster.rows; ++y) {
        const uchar *c = cluster.ptr<uchar>(y);
        const uchar *cUp = y > 0 ? cluster.ptr<uchar>(y - 1) : nullptr;
        int *o = out.ptr<int>(y);
        const int *oUp = y > 0 ? out.ptr<int>(y - 1) : nullptr;
        for (int x = 0; x < cluster.cols; ++x) {
            const int left = x > 0 && c[x - 1] == c[x] ? o[x - 1] : -1;
            const int up = cUp && cUp[x] == c[x] ? oUp[x] : -1;
            if (left < 0 && up < 0) {
                o[x] = static_cast<int>(parent.size());
                parent.push_back(o[x]);
            } else if (left >= 0 && up >= 0) {
                const int a = root(left), b = root(up);
                // The larger root always goes under the smaller, so no parent exceeds its label;
                // the numbering sweep below depends on it. For rows 1 0 1 and 1 1 1, labels 0, 1,
                // 2 are opened above, and the last pixel joins 2 to 0, leaving two parts.
                parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                o[x] = std::min(a, b);
            } else {
                // Exactly one neighbour matches; the other is -1, so the maximum is the label to
                // take.
                o[x] = std::max(left, up);
            }
        }
    }
    // A root is never after its labels: numbered in one sweep.
    std::vector<int> id(parent.size());
    count = 0;
    // A root takes the next number; another label copies its root's, already set because the root
    // comes earlier.
    for (size_t i = 0; i < parent.size(); ++i)
        id[i] = parent[i] == static_cast<int>(i) ? count++ : id[static_cast<size_t>(root(static_cast<int>(i)))];
    for (int y = 0; y < out.rows; ++y) {
        int *o = out.ptr<int>(y);
        for (int x = 0; x < out.cols; ++x)
            o[x] = id[static_cast<size_t>(o[x])];
    }
    return out;
}

} // namespace

Cues of(const cv::Mat &rgb)
{
    const cv::Mat lab = labOf(rgb);
    // The weights add up to 1 and each cue is within 0…1, so the sum is too. Saliency arrives
    // unstretched and is stretched here.
    const cv::Mat together =
        (0.45 * borderDistance(lab) + 0.3 * stretched(salient(rgb, rgb.size())) + 0.25 * focus(rgb));
    // The prior multiplies rather than adds: it weakens cues near the frame but cannot create a
    // subject where they are zero.
    cv::Mat subject = together.mul(centrePrior(rgb.size()));
    cv::GaussianBlur(subject, subject, {0, 0}, std::max(rgb.cols, rgb.rows) / 80.0);
    return {stretched(subject, 0.995), edges(lab)};
}

cv::Mat salient(const cv::Mat &rgb, const cv::Size &size)
{
    cv::Mat map;
    // Stretching the square map to the asked size also undoes the squeeze of the aspect ratio.
    cv::resize(saliency(rgb, salientSide), map, size, 0, 0, cv::INTER_LINEAR);
    return map;
}

cv::Mat regions(const cv::Mat &rgb, int &count)
{
    cv::Mat smooth;
    // Removes single-pixel specks, which would each become a region, while keeping edges sharp.
    cv::medianBlur(rgb, smooth, 3);
    const cv::Mat lab = labOf(smooth);
    cv::Mat sample;
    // A quarter of the pixels is enough to find the clusters. Nearest sampling takes existing
    // colours instead of blending new ones across edges.
    cv::resize(lab, sample, {}, 0.5, 0.5, cv::INTER_NEAREST);
    cv::Mat labels, centres;
    cv::kmeans(sample.reshape(1, static_cast<int>(sample.total())), regionColours, labels,
               cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 8, 0.5), 1, cv::KMEANS_PP_CENTERS,
               centres);
    return equalParts(nearest(lab, centres), count);
}

void prepareTables()
{
    static std::once_flag once;
    // One grey pixel is enough to trigger the conversion, and its result is dropped. Threads
    // arriving meanwhile wait in call_once until it is done.
    std::call_once(once, [] { (void)convertedToLab(cv::Mat(1, 1, CV_8UC3, cv::Scalar(128, 128, 128))); });
}

} // namespace SubjectCues
