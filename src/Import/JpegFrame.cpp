#include "Import/JpegFrame.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace JpegFrame {

namespace {

struct Sampling {
    int h = 0;
    int v = 0;
};

struct Frame {
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    std::vector<Sampling> components;
};

int be16(const uchar *p)
{
    return (p[0] << 8) | p[1];
}

// Start of frame: every SOFn but DHT, JPG and DAC, which share their range.
bool startsFrame(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Frame> frameIn(uchar marker, const uchar *data, int size)
{
    if (size < 6)
        return std::nullopt;
    Frame frame;
    frame.height = be16(data + 1);
    frame.width = be16(data + 3);
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    const int count = data[5];
    if (count == 0 || size < 6 + 3 * count)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const uchar factors = data[6 + 3 * i + 1];
        const Sampling sampling{factors >> 4, factors & 0x0F};
        if (sampling.h == 0 || sampling.v == 0)
            return std::nullopt;
        frame.components.push_back(sampling);
    }
    return frame;
}

qint64 blocksUp(qint64 samples, int factor, int most, int multiple)
{
    const qint64 blocks = (samples * factor + 8 * most - 1) / (8 * most);
    return (blocks + multiple - 1) / multiple * multiple;
}

// As libjpeg lays its whole-picture coefficient arrays out: each component's blocks rounded up to its
// sampling factors, 64 coefficients of 2 bytes each.
qint64 coefficientBytes(const Frame &frame)
{
    int mostH = 1, mostV = 1;
    for (const Sampling &s : frame.components) {
        mostH = std::max(mostH, s.h);
        mostV = std::max(mostV, s.v);
    }
    qint64 bytes = 0;
    for (const Sampling &s : frame.components)
        bytes += blocksUp(frame.width, s.h, mostH, s.h) * blocksUp(frame.height, s.v, mostV, s.v) * 128;
    return bytes;
}

} // namespace

qint64 wholeCoefficientBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    std::optional<Frame> frame;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF)
            return 0;
        const uchar marker = p[at + 1];
        if (marker == 0xFF) { // fill
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        const int length = be16(p + at + 2);
        if (marker == 0xD9 || length < 2 || at + 2 + length > size)
            return 0;
        const uchar *data = p + at + 4;
        if (startsFrame(marker) && !frame) {
            frame = frameIn(marker, data, length - 2);
            if (!frame)
                return 0;
        } else if (marker == 0xDA) { // the first scan: all components at once, or some of them
            if (!frame || length < 3 || (!frame->progressive && data[0] >= int(frame->components.size())))
                return 0;
            return coefficientBytes(*frame);
        }
        at += 2 + length;
    }
    return 0;
}

} // namespace JpegFrame
