// Any bytes read as a WAV file, and any floats written as one and read back.
#include "Platform/SoundOutput.h"
#include "Support/Synth.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Both sizes are signed here, so an input under 44 bytes that was accepted would be compared
    // with a negative bound and stop the run.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto pcm = SoundOutput::readWav(bytes)) {
        if (pcm->samples.size() > bytes.size() - 44 || pcm->channels < 1 || pcm->sampleRate < 1)
            std::abort();
    }

    // Leftover bytes are dropped: 10 bytes make 2 floats, and reading them back must give 4 bytes,
    // two per sample.
    std::vector<float> samples(size / sizeof(float));
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!samples.empty())
        std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    const QByteArray wav = Synth::wav(samples);
    const auto back = SoundOutput::readWav(wav);
    if (!back || back->sampleRate != Synth::sampleRate || back->channels != 1 ||
        back->samples.size() != static_cast<qsizetype>(2 * samples.size()))
        std::abort();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, back->samples.constData() + 2 * i, 2);
        // The raw bits can be NaN, infinite or huge floats, and these too must come back within
        // ±32000.
        if (v < -32000 || v > 32000)
            std::abort();
    }
    return 0;
}
