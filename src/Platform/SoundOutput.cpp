/*
 * Plays WAV sounds on the default audio output. make() parses the bytes with readWav(), checks
 * that the device takes the format and wraps the samples in a sound that owns its buffer, sink and
 * clock; when one of these steps fails it returns null. play() feeds the buffer to the sink and
 * starts the clock, from which isPlaying() estimates when the last samples have been heard.
 */
#include "Platform/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <cstdint>

namespace {

// Little endian, built from the highest byte down: 10 00 00 00 in hex gives 16. The caller must
// ensure that four bytes exist from this offset.
std::uint32_t readU32(const QByteArray &b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

std::uint16_t readU16(const QByteArray &b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// Time the desktop's sound server may still be playing after the sink has taken every byte.
constexpr qint64 drainMs = 250;

class SinkSound final : public Sound {
public:
    // The length is the byte count over the bytes of one second: 88200 bytes of 44100 Hz mono at
    // 16 bits last 1000 ms.
    SinkSound(const QAudioDevice &device, const QAudioFormat &format, QByteArray samples)
        : m_sink(device, format),
          m_durationMs(static_cast<qint64>(samples.size()) * 1000 / format.bytesForDuration(1000000))
    {
        m_buffer.setData(samples);
    }

    ~SinkSound() override { m_sink.stop(); }

    void setVolume(float volume) override { m_sink.setVolume(volume); }

    void play() override
    {
        if (!m_buffer.open(QIODevice::ReadOnly))
            return;
        m_sink.start(&m_buffer);
        m_clock.start();
    }

    bool isPlaying() const override
    {
        if (!m_clock.isValid())
            return false;
        switch (m_sink.state()) {
        case QAudio::ActiveState:
            return true;
        case QAudio::IdleState:
            // Idle means the sink has run out of bytes, not that the sound has faded: a 1000 ms
            // sound counts as playing until 1250 ms after its start.
            return m_clock.elapsed() < m_durationMs + drainMs;
        case QAudio::SuspendedState:
        case QAudio::StoppedState:
            break;
        }
        return false;
    }

private:
    // Declared before the sink and so destroyed after it, because the sink reads from this buffer.
    QBuffer m_buffer;
    QAudioSink m_sink;
    QElapsedTimer m_clock;
    qint64 m_durationMs;
};

class DeviceOutput final : public SoundOutput {
public:
    std::unique_ptr<Sound> make(const QByteArray &wav) override
    {
        auto pcm = readWav(wav);
        if (!pcm)
            return nullptr;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return nullptr;
        QAudioFormat format;
        format.setSampleRate(pcm->sampleRate);
        format.setChannelCount(pcm->channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return nullptr;
        return std::make_unique<SinkSound>(device, format, std::move(pcm->samples));
    }
};

} // namespace

std::unique_ptr<SoundOutput> SoundOutput::audioDevice()
{
    return std::make_unique<DeviceOutput>();
}

std::optional<SoundOutput::Pcm> SoundOutput::readWav(const QByteArray &wav)
{
    // Only the layout our own sounds use: RIFF, a 16-byte PCM format chunk, then the data chunk.
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt " || readU32(wav, 16) != 16 ||
        wav.mid(36, 4) != "data")
        return std::nullopt;
    const std::uint16_t encoding = readU16(wav, 20);
    const std::uint16_t channels = readU16(wav, 22);
    const std::uint32_t rate = readU32(wav, 24);
    const std::uint16_t frameBytes = readU16(wav, 32);
    const std::uint16_t bits = readU16(wav, 34);
    const std::uint32_t dataBytes = readU32(wav, 40);
    if (encoding != 1 || bits != 16 || channels == 0 || channels > 8 || frameBytes != 2 * channels ||
        rate == 0 || rate > 384000 || readU32(wav, 28) != rate * frameBytes)
        return std::nullopt;
    // Bytes after the data chunk are ignored, but the chunk must fit and hold whole frames: 10
    // bytes of 16-bit stereo, at 4 a frame, are refused.
    if (dataBytes > static_cast<std::uint64_t>(wav.size() - 44) || dataBytes % frameBytes != 0)
        return std::nullopt;
    return Pcm{static_cast<int>(rate), channels, wav.mid(44, dataBytes)};
}
