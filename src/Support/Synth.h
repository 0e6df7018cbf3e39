#pragma once

#include <QByteArray>
#include <span>
#include <vector>

// The sound effects, synthesized in memory: mono samples at 44100 Hz, the same in every run.
namespace Synth {

inline constexpr int sampleRate = 44100;

std::vector<float> rustle();  // paper rustle, 0.32 s
std::vector<float> crumple(); // paper crumple, 0.42 s
std::vector<float> boop();    // short falling beep, 0.13 s
std::vector<float> snip();    // scissor snip, 0.11 s
std::vector<float> tap();     // soft tap, 0.05 s
std::vector<float> pop();     // small bubble pop, 0.08 s

// 16-bit PCM WAV file of the samples, full scale +-32000. Empty when the sizes would not fit the header.
QByteArray wav(std::span<const float> samples);

} // namespace Synth
