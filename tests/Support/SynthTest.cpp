/*
 * Pins the synthesized sounds and their WAV encoding. Each generator is run twice for determinism,
 * then compared with stored sample values and a hash of its encoded bytes. Further tests rebuild
 * some opening samples from the seeds and formulas, and check the header fields and the conversion
 * from float to 16-bit. Because noise comes from a seeded generator, an added, removed or
 * reordered draw changes the samples that follow it.
 */
#include "Support/Synth.h"

#include "Support/SeededRandom.h"

#include <QCryptographicHash>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble at
// any offset. The caller must keep at + 4 within the array.
std::uint32_t u32At(const QByteArray &b, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4); // little-endian host
    return v;
}

std::uint16_t u16At(const QByteArray &b, int at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}

// Sample n sits at byte 44 + 2n, after the header. The cast restores the sign: 0x8300 reads as
// 33536 unsigned and becomes -32000.
std::int16_t sampleAt(const QByteArray &wav, int index)
{
    return static_cast<std::int16_t>(u16At(wav, 44 + 2 * index));
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The count is at 44100 samples per second, so 14112 samples last 0.32 s. The two sample values
// help locate a change that the hash can only reveal.
struct SoundCase {
    const char *name;
    std::vector<float> (*make)();
    std::size_t count;
    float sample100;
    float sample1000;
    const char *wavSha256;
};

// Pinned once from this implementation: any change of formula, seed or draw order shows here.
const SoundCase sounds[] = {
    {"rustle", &Synth::rustle, 14112, 0.0106520215f, -0.0624073036f,
     "b53dceadbd7c21a521021b341b372d407f04b198194f39bc4d7a763a6fcad1e2"},
    {"crumple", &Synth::crumple, 18522, -0.00599166891f, 0.00918166619f,
     "49bed7e23cd3281477c26edf844f1e677f2b21d4a7cd962ac39d66da8269a646"},
    {"boop", &Synth::boop, 5733, 0.243501663f, -0.313398659f,
     "d697262e94259efd37e4c7f4a78e48d482cb9b9a711c752f42ba66da4d77d227"},
    {"snip", &Synth::snip, 4851, -0.407260925f, -0.000980614685f,
     "91a8a2fc278f1542e1d68c0deac92084b8a207065d7ae87ede6ec5c804488e5c"},
    {"tap", &Synth::tap, 2205, 0.115521863f, -0.0190068744f,
     "4529becb1aafc46bf7586f9c7d223bb96246bbcd0fc823baba67ced698232fd0"},
    {"pop", &Synth::pop, 3528, 0.487054408f, 0.221047133f,
     "ed00cffbf77a155aeb9be028780458b9d741434508b9cadc0a50cffb8b686857"},
};

} // namespace

TEST(Synth, EverySoundIsDeterministicAndPinned)
{
    for (const SoundCase &c : sounds) {
        SCOPED_TRACE(c.name);
        const std::vector<float> first = c.make();
        const std::vector<float> second = c.make();
        ASSERT_EQ(first.size(), c.count);
        // Compares bits rather than values, so even 0.0 against -0.0 would count as a difference.
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
        EXPECT_EQ(first[100], c.sample100);
        EXPECT_EQ(first[1000], c.sample1000);
        EXPECT_EQ(sha256(Synth::wav(first)), QByteArray(c.wavSha256));
        for (const float x : first)
            ASSERT_TRUE(std::isfinite(x));
    }
}

TEST(Synth, Attacks)
{
    // Rustle, boop and crumple open from silence; snip and tap start with noise at once.
    EXPECT_EQ(Synth::rustle()[0], 0.0f);
    EXPECT_EQ(Synth::boop()[0], 0.0f);
    EXPECT_EQ(Synth::crumple()[0], 0.0f);

    // First samples worked out by hand from the seeds.
    SeededRandom tapRandom(3);
    // Maps a draw from 0..1 to noise in -1..1, then applies one step of a low-pass filter that
    // starts at zero, hence the plain factor 0.12.
    const double lp = (2 * tapRandom.unit() - 1) * 0.12;
    EXPECT_EQ(Synth::tap()[0], static_cast<float>(lp * 2.2));

    SeededRandom snipRandom(42);
    const double n = 2 * snipRandom.unit() - 1;
    // The zero terms are the filter's other contributions at the first sample; they are written
    // out to follow the formula term by term.
    EXPECT_EQ(Synth::snip()[0], static_cast<float>((0.0 + 0 + 1 * (n * 0.55)) * 0.8));
    EXPECT_NE(Synth::snip()[0], 0.0f);

    // The boop's phase already includes the first step: sample 1 is one step further.
    const double t1 = 1.0 / 44100;
    // Adds two steps, the first at 1050 Hz and the second at the frequency for t1. The pitch falls
    // by 520 Hz over 0.13 s, so the second step is at about 1049.91 Hz.
    const double phase =
        1050 * 6.283185307179586 / 44100 + ((t1 / -0.13) * 520 + 1050) * 6.283185307179586 / 44100;
    EXPECT_EQ(Synth::boop()[1],
              static_cast<float>(std::sin(phase) * std::exp(-t1 / 0.045) * (t1 / 0.003) * 0.55));
}

TEST(Synth, WavHeader)
{
    const QByteArray empty = Synth::wav({});
    ASSERT_EQ(empty.size(), 44);
    EXPECT_EQ(empty.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 with no samples.
    EXPECT_EQ(u32At(empty, 4), 36u);
    EXPECT_EQ(empty.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(empty, 16), 16u);
    EXPECT_EQ(u16At(empty, 20), 1);
    EXPECT_EQ(u16At(empty, 22), 1);
    EXPECT_EQ(u32At(empty, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes on one channel.
    EXPECT_EQ(u32At(empty, 28), 88200u);
    EXPECT_EQ(u16At(empty, 32), 2);
    EXPECT_EQ(u16At(empty, 34), 16);
    EXPECT_EQ(empty.mid(36, 4), "data");
    EXPECT_EQ(u32At(empty, 40), 0u);

    const QByteArray rustle = Synth::wav(Synth::rustle());
    EXPECT_EQ(rustle.size(), 44 + 2 * 14112);
    // 14112 samples take 28224 bytes, and 36 more gives 28260.
    EXPECT_EQ(u32At(rustle, 4), 28260u);
    EXPECT_EQ(u32At(rustle, 40), 28224u);
}

TEST(Synth, WavSamplesAreClampedAndTruncated)
{
    const float belowOne = std::nextafter(1.0f, 0.0f);
    const std::vector<float> in{1.5f,
                                -2.0f,
                                1.0f,
                                -1.0f,
                                belowOne,
                                0.5f,
                                -0.00004f,
                                0.0001f,
                                -0.0001f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    // Full scale is 32000, and fractions are cut toward zero: 0.0001 gives 3.2, so 3, and -0.00004
    // gives -1.28, so -1. The float just below 1 lands just under 32000 and becomes 31999, which
    // rounding would hide. Infinities clamp to the ends, and NaN becomes 0.
    const std::vector<int> expected{32000, -32000, 32000, -32000, 31999, 16000, -1, 3, -3, 32000, -32000, 0};
    const QByteArray wav = Synth::wav(in);
    ASSERT_EQ(wav.size(), 44 + 2 * static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sampleAt(wav, static_cast<int>(i)), expected[i]);
    }
}
