/*
 * Turns a picture into a subject mask with a neural network that is read on first need and kept
 * until it is let go. A picture is made into an input blob by inputOf, run through the network by
 * pass, and its map cut into a mask by maskOf; only the middle step holds m_lock. load tries the
 * model file once, and a refusal stands for the life of the object, whereas letGo clears the way
 * for another read. The atomic members let isRead, isReady, uses and stop work without waiting for
 * a pass.
 */
#include "Platform/LearnedMasker.h"

#include "Platform/OpenCvThreads.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>
#include <malloc.h>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int inputSide = 320; // the network's input, square
constexpr int maskSide = 320;  // longer side of the mask handed back
constexpr double cutAt = 0.2;  // of the stretched map: low enough for thin legs and tails
constexpr double coreAt = 0.5; // of the stretched map: the core the certainty is read on
constexpr int expectedOutputs = 7;
constexpr float mean[3] = {0.485F, 0.456F, 0.406F};
constexpr float deviation[3] = {0.229F, 0.224F, 0.225F};

// Premultiplied RGBA at the input size, flattened onto white: 1 × 3 × 320 × 320, as trained.
cv::Mat inputOf(const QImage &picture)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return {};
    // Wraps the pixels of rgba without copying them, so rgba must outlive source; bytesPerLine
    // accounts for padding at the end of rows.
    const cv::Mat source(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()),
                         static_cast<size_t>(rgba.bytesPerLine()));
    cv::Mat small;
    cv::resize(source, small, {inputSide, inputSide}, 0, 0, cv::INTER_AREA);
    std::vector<cv::Mat> channels;
    cv::split(small, channels);
    // Premultiplied colours need only the uncovered share of white added: black at alpha 128
    // becomes 0 + 127 in each channel.
    const cv::Mat uncovered = 255 - channels[3];
    cv::Mat rgb;
    cv::merge(std::vector<cv::Mat>{channels[0] + uncovered, channels[1] + uncovered, channels[2] + uncovered},
              rgb);
    // One maximum over all three channels keeps their proportions; the floor of 1 below avoids
    // dividing by zero on a black picture.
    double brightest = 0;
    cv::minMaxLoc(rgb.reshape(1), nullptr, &brightest);
    cv::Mat scaled;
    rgb.convertTo(scaled, CV_32F, 1.0 / std::max(brightest, 1.0));

    const int shape[] = {1, 3, inputSide, inputSide};
    cv::Mat blob(4, shape, CV_32F);
    cv::split(scaled, channels);
    for (int c = 0; c < 3; ++c) {
        // A view into the blob: size and type already match, so convertTo writes there instead of
        // allocating. It computes (v - mean) / deviation, so a red of 1.0 becomes about 2.25.
        cv::Mat plane(inputSide, inputSide, CV_32F, blob.ptr<float>(0, c));
        channels[c].convertTo(plane, CV_32F, 1.0 / deviation[c], -mean[c] / deviation[c]);
    }
    return blob;
}

// The mask of a picture of that size from the network's fused map; none when the map is flat.
std::optional<SubjectMasker::Mask> maskOf(const cv::Mat &map, const QSize &picture)
{
    double low = 0, high = 0;
    cv::minMaxLoc(map, &low, &high);
    // Negated so that a NaN range is refused as well as a flat one, before the division by high -
    // low.
    if (!(high - low > 1e-6))
        return std::nullopt;
    // Not capped at 1, so small pictures get a full-size mask too: 100 × 50 gives k = 3.2 and 320
    // × 160.
    const double k = static_cast<double>(maskSide) / std::max(picture.width(), picture.height());
    const cv::Size size(std::max(1, static_cast<int>(std::lround(picture.width() * k))),
                        std::max(1, static_cast<int>(std::lround(picture.height() * k))));
    cv::Mat answer;
    cv::resize(map, answer, size, 0, 0, cv::INTER_LINEAR);
    // With low 0.1 and high 0.9, an answer of 0.3 stretches to 0.25: inside the subject, outside
    // the core.
    const cv::Mat stretched = (answer - low) / (high - low);
    const cv::Mat subject = stretched > cutAt;
    const cv::Mat core = stretched > coreAt;
    if (cv::countNonZero(core) == 0)
        return std::nullopt;
    SubjectMasker::Mask mask;
    mask.width = size.width;
    mask.height = size.height;
    // The comparison made a new, continuous matrix, so this range is exactly width × height bytes,
    // row by row, 0 or 255.
    mask.bytes.assign(subject.datastart, subject.dataend);
    // Read on the unstretched answer, so a faint map keeps a low certainty: if it peaks at 0.3,
    // the certainty cannot exceed 0.3.
    mask.certainty = std::clamp(cv::mean(answer, core)[0], 0.0, 1.0);
    return mask;
}

// What OpenCV's message says first.
QString firstLine(const std::exception &e)
{
    return QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

struct LearnedMasker::Network {
    cv::dnn::Net net;
    std::string fused; // the first of the seven maps

    // The fused map, 320 × 320; empty when the network answers in another shape. Throws what OpenCV
    // throws, and OpenCvThreads::Stopped.
    cv::Mat run(const cv::Mat &input)
    {
        net.setInput(input);
        const cv::Mat out = net.forward(fused);
        if (out.dims != 4 || out.size[0] != 1 || out.size[1] != 1 || out.size[2] != inputSide ||
            out.size[3] != inputSide)
            return {};
        // The inner Mat only points at the data of out; the clone gives the caller a map of its
        // own.
        return cv::Mat(inputSide, inputSide, CV_32F, const_cast<float *>(out.ptr<float>())).clone();
    }
};

LearnedMasker::LearnedMasker(Parts parts) : m_parts(std::move(parts)) {}

// Defined here because the unique_ptr needs the complete Network to destroy it.
LearnedMasker::~LearnedMasker() = default;

// Leaves m_tried set, so later calls to load fail at once without reading the file or noting the
// refusal again.
void LearnedMasker::refuse(const QString &why) const
{
    m_network.reset();
    m_read = false;
    m_ready = false;
    if (m_parts.note)
        m_parts.note(QStringLiteral("modèle de découpe %1 (%2) : découpe classique seule")
                         .arg(why, m_parts.modelFile));
}

bool LearnedMasker::load() const
{
    if (m_tried)
        return m_network != nullptr;
    m_tried = true;
    OpenCvThreads::install();
    if (!QFileInfo(m_parts.modelFile).isFile()) {
        refuse(QStringLiteral("absent"));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        // Held locally until the checks pass, so m_network never points to a model that failed
        // them.
        auto network = std::make_unique<Network>();
        network->net = cv::dnn::readNetFromONNX(m_parts.modelFile.toStdString());
        const std::vector<std::string> outputs = network->net.getUnconnectedOutLayersNames();
        if (network->net.empty() || outputs.size() != expectedOutputs) {
            refuse(QStringLiteral("refusé"));
            return false;
        }
        network->fused = outputs.front();
        m_network = std::move(network);
        m_read = true;
    } catch (const std::exception &e) {
        refuse(QStringLiteral("refusé : %1").arg(firstLine(e)));
        return false;
    }
    if (m_parts.note)
        m_parts.note(QStringLiteral("modèle de découpe lu en %1 ms").arg(clock.elapsed()));
    return true;
}

cv::Mat LearnedMasker::pass(const cv::Mat &input, QThreadPool *helpers) const
{
    try {
        const OpenCvThreads::Lend lend(helpers, &m_stopped);
        cv::Mat map = m_network->run(input);
        if (map.empty())
            refuse(QStringLiteral("refusé"));
        return map;
    } catch (const OpenCvThreads::Stopped &) {
        return {};
    } catch (const std::exception &e) {
        refuse(QStringLiteral("refusé : %1").arg(firstLine(e)));
        return {};
    }
}

bool LearnedMasker::read() const
{
    const std::lock_guard guard(m_lock);
    return !m_stopped && load();
}

bool LearnedMasker::warmUp() const
{
    const std::lock_guard guard(m_lock);
    if (m_stopped)
        return false;
    if (m_warm)
        return m_network != nullptr;
    // Started before load, so the time noted at the end includes reading the model when this call
    // has to do it.
    QElapsedTimer clock;
    clock.start();
    if (!load())
        return false;
    QImage grey(inputSide, inputSide, QImage::Format_RGBA8888_Premultiplied);
    grey.fill(Qt::gray);
    // Only whether a map came back matters here; its content is dropped, so a flat answer to the
    // plain grey is no failure.
    if (pass(inputOf(grey), m_parts.threads).empty())
        return false;
    m_warm = true;
    m_ready = true;
    if (m_parts.note)
        m_parts.note(QStringLiteral("modèle de découpe essayé en %1 ms").arg(clock.elapsed()));
    return true;
}

bool LearnedMasker::isRead() const
{
    return m_read;
}

bool LearnedMasker::isReady() const
{
    return m_ready;
}

unsigned long long LearnedMasker::uses() const
{
    return m_uses;
}

bool LearnedMasker::letGo() const
{
    // Does not wait: a pass can hold the lock for a long time, and the caller gets false instead.
    const std::unique_lock guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    // Returns before m_tried is cleared, which is what keeps a refused model refused.
    if (!m_network)
        return true;
    m_network.reset();
    m_tried = false;
    m_warm = false;
    m_read = false;
    m_ready = false;
    // The maps were freed into the allocator's arenas; this hands their pages back.
    malloc_trim(0);
    if (m_parts.note)
        m_parts.note(QStringLiteral("modèle de découpe laissé, sa mémoire rendue"));
    return true;
}

void LearnedMasker::stop() const
{
    // Takes no lock, since a running pass holds it; that pass was handed the address of this flag
    // through Lend.
    m_stopped = true;
}

std::optional<SubjectMasker::Mask> LearnedMasker::mask(const QImage &picture) const
{
    // Counted before any check, so pictures that get no mask count too.
    ++m_uses;
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8 || m_stopped)
        return std::nullopt;
    try {
        const cv::Mat input = inputOf(picture);
        if (input.empty())
            return std::nullopt;
        cv::Mat map;
        {
            // The input is prepared before the lock and the mask cut after it, so callers queue
            // only for the network.
            const std::lock_guard guard(m_lock);
            // Checked again because stop may have been called while this caller waited for the
            // lock.
            if (m_stopped || !load())
                return std::nullopt;
            map = pass(input, m_parts.threads);
            m_warm = m_warm || !map.empty();
            m_ready = m_warm;
        }
        if (map.empty())
            return std::nullopt;
        return maskOf(map, picture.size());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
