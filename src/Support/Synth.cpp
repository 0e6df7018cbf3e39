/*
 * Computes the effects as float samples and packs samples into a WAV file. Each generator fills a
 * fixed number of samples, mixing sines or filtered noise under envelopes that depend on the time
 * of the sample. The noise comes from a SeededRandom created inside the call with a constant seed,
 * so the number and order of draws are part of the sound.
 */
#include "Support/Synth.h"

#include "Support/SeededRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Every formula runs in double precision, left to right as written, and each sample is rounded
// to float once when stored: the sounds must come out bit for bit the same.

namespace {

double timeOf(int i)
{
    // The cast comes first because an integer division would give 0 for the whole first second.
    return static_cast<double>(i) / Synth::sampleRate;
}

// Low byte first, as WAV requires: 0x1234 is written as 34 12.
void putU16(QByteArray &out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void putU32(QByteArray &out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xff));
}

std::int16_t pcm(float x)
{
    // NaN passes through comparisons and its conversion to an integer is undefined, so it becomes
    // silence here.
    if (std::isnan(x))
        return 0;
    // Out-of-range samples are clamped, infinities included: 1.5 gives 32000, -2 gives -32000, 0.5
    // gives 16000. The cast then drops the fraction toward zero.
    const float scaled = x >= 1.0f ? 32000.0f : std::max(x, -1.0f) * 32000.0f;
    return static_cast<std::int16_t>(scaled);
}

} // namespace

std::vector<float> Synth::rustle()
{
    constexpr int count = 14112;
    std::vector<float> out(count);
    SeededRandom random(5);
    double lp = 0;
    double c = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        // Two draws per sample, noise first and crackle second; swapping them changes the whole
        // sound.
        const double w = 2 * random.unit() - 1;
        // A low-pass filter: lp follows the noise slowly, and w - lp is the sharp part left over.
        lp = lp + (w - lp) * 0.3;
        // A draw under 0.004 starts a crackle; otherwise the last one fades by 1.5 % per sample,
        // halving in about 46 samples, or 1 ms.
        if (random.unit() < 0.004)
            c = 0.985;
        else
            c = c * 0.985;
        // Rises in a straight line over the first 25 ms while an exponential with a time constant
        // of 0.11 s fades it.
        const double envelope = std::exp(-t / 0.11) * std::min(t / 0.025, 1.0);
        out[i] = static_cast<float>(((w - lp) * 0.45 + lp * 0.55) * envelope * (c * 0.9 + 0.45) * 0.6);
    }
    return out;
}

std::vector<float> Synth::crumple()
{
    constexpr int count = 18522;
    std::vector<float> out(count);
    SeededRandom random(9);
    double lp = 0;
    double c = 0;
    double p = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        // Half a sine wave over the 0.42 s: silent at the start, loudest at 0.21 s, back to
        // nothing at the end.
        const double s = std::sin(t * std::numbers::pi / 0.42);
        const double n = 2 * random.unit() - 1;
        // The level takes a third draw only when a crackle starts, so the draws per sample vary;
        // drawing it each time would shift all later noise.
        if (random.unit() < 0.012)
            c = 0.5 * random.unit() + 0.5;
        lp = lp + (n - lp) * 0.08;
        c = c * 0.93;
        // n - p, the step from the previous noise value, keeps mostly high frequencies. The max
        // keeps a negative value away from sqrt, which would return NaN.
        out[i] = static_cast<float>((lp * 0.25 + (n - p) * c * 0.7) * std::sqrt(std::max(s, 0.0)));
        p = n;
    }
    return out;
}

std::vector<float> Synth::boop()
{
    constexpr int count = 5733;
    std::vector<float> out(count);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        // The pitch falls evenly from 1050 Hz at the start to 530 Hz at 0.13 s.
        const double f = (t / -0.13) * 520 + 1050;
        // The phase is summed sample by sample because the pitch moves: the sine of f times t
        // would sweep at the wrong rate.
        phase = phase + f * 6.283185307179586 / 44100;
        out[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.045) * std::min(t / 0.003, 1.0) * 0.55);
    }
    return out;
}

std::vector<float> Synth::snip()
{
    constexpr int count = 4851;
    std::vector<float> out(count);
    SeededRandom random(42);
    double p = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        const double n = 2 * random.unit() - 1;
        const double click = std::exp(-t / 0.0035);
        const double d = t - 0.038;
        double k = 0;
        double ring = 0;
        // The second click and its ring start 38 ms in. Before that d is negative and the
        // exponentials would exceed 1, near 2000 for k at t = 0, so both stay 0.
        if (d > 0) {
            k = std::exp(-d / 0.005) * 0.85;
            // The angular frequency is 3150 Hz times two pi; the tone below uses 4300 Hz in the
            // same way.
            ring = std::exp(-d / 0.022) * std::sin(19792.033717615697 * d) * 0.28;
        }
        const double tone = std::exp(-t / 0.018) * std::sin(27017.69682087222 * t);
        out[i] = static_cast<float>((tone * 0.22 + ring + (click + k) * ((n - p) * 0.55)) * 0.8);
        p = n;
    }
    return out;
}

std::vector<float> Synth::tap()
{
    constexpr int count = 2205;
    std::vector<float> out(count);
    SeededRandom random(3);
    double lp = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        lp = lp + (2 * random.unit() - 1 - lp) * 0.12;
        out[i] = static_cast<float>(std::exp(-t / 0.012) * lp * 2.2);
    }
    return out;
}

std::vector<float> Synth::pop()
{
    // A quick downward chirp, like a bubble bursting, with a breath of noise at the attack.
    constexpr int count = 3528;
    std::vector<float> out(count);
    SeededRandom random(11);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        // Starts at 1100 Hz and settles toward 320 Hz; after 12 ms it is near 607 Hz.
        const double f = 780 * std::exp(-t / 0.012) + 320;
        phase = phase + f * 6.283185307179586 / 44100;
        const double click = (2 * random.unit() - 1) * std::exp(-t / 0.0015) * 0.25;
        const double body = std::sin(phase) * std::exp(-t / 0.02) * std::min(t / 0.0015, 1.0);
        out[i] = static_cast<float>((body + click) * 0.7);
    }
    return out;
}

QByteArray Synth::wav(std::span<const float> samples)
{
    // The RIFF size field holds 36 plus two bytes per sample in 32 bits, which caps the count at
    // 2147483629 samples.
    constexpr std::size_t maxSamples = (std::numeric_limits<std::uint32_t>::max() - 36) / 2;
    if (samples.size() > maxSamples)
        return {};
    const auto dataSize = static_cast<std::uint32_t>(2 * samples.size());
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + std::size_t{dataSize}));
    out.append("RIFF", 4);
    // Counts what follows the first 8 bytes: the other 36 header bytes and the data.
    putU32(out, 36 + dataSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    // A 16-byte format block: PCM, one channel, the sample rate, 88200 bytes per second, 2 bytes
    // per frame, 16 bits per sample.
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, 1);
    putU32(out, sampleRate);
    putU32(out, sampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, dataSize);
    for (const float x : samples)
        putU16(out, static_cast<std::uint16_t>(pcm(x)));
    return out;
}
