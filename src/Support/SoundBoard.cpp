/*
 * Turns a sound name and a synthesizer function into a playing sound. The free functions go
 * through the shared board to play or system, which ask the user's switch first; playBytes then
 * fetches or builds the WAV bytes, has the output make a sound from them, and start keeps that
 * sound alive while it plays.
 */
#include "Support/SoundBoard.h"

#include "Platform/SoundOutput.h"
#include "Support/Synth.h"

#include <algorithm>

namespace {

using SynthFunction = std::vector<float> (*)();

// Linux has no named system sounds of its own: ours are synthesized like the effects.
SynthFunction namedSound(const QString &name)
{
    if (name == QLatin1String("Pop"))
        return &Synth::pop;
    return nullptr;
}

} // namespace

namespace SoundBoard {

Board::Board(std::shared_ptr<SoundOutput> output, std::function<bool()> soundsOn)
    : m_output(std::move(output)), m_soundsOn(std::move(soundsOn))
{}

Board::~Board() = default;

void Board::setOutput(std::shared_ptr<SoundOutput> output)
{
    // Sounds made by the old output are destroyed before the board lets go of that output.
    m_playing.clear();
    m_output = std::move(output);
}

void Board::setSoundsOn(std::function<bool()> soundsOn)
{
    m_soundsOn = std::move(soundsOn);
}

bool Board::soundsOn() const
{
    // Asked again for each request, so a change of the switch counts from the next sound on; one
    // already playing is not stopped.
    return m_soundsOn && m_soundsOn();
}

void Board::play(const QString &name, std::vector<float> (*synth)(), float volume)
{
    if (!soundsOn())
        return;
    playBytes(name, synth, volume);
}

void Board::system(const QString &name, float volume)
{
    if (!soundsOn())
        return;
    const SynthFunction synth = namedSound(name);
    if (!synth)
        return;
    playBytes(name, synth, volume);
}

void Board::playBytes(const QString &name, std::vector<float> (*synth)(), float volume)
{
    // The name alone is the key: a second synth passed under a name already cached is not called,
    // and the first one's bytes play.
    auto cached = m_cache.find(name);
    if (cached == m_cache.end())
        cached = m_cache.emplace(name, Synth::wav(synth())).first;
    // Checked after the cache is filled, so a board without output still synthesizes and keeps the
    // bytes.
    if (!m_output)
        return;
    // A fresh sound each time, so quick repeats overlap instead of restarting each other.
    std::unique_ptr<Sound> sound = m_output->make(cached->second);
    if (!sound)
        return;
    sound->setVolume(volume);
    start(std::move(sound));
}

void Board::start(std::unique_ptr<Sound> sound)
{
    // Finished sounds are swept out before the new one joins: it is not playing yet and the sweep
    // would destroy it.
    std::erase_if(m_playing, [](const std::unique_ptr<Sound> &s) { return !s->isPlaying(); });
    m_playing.push_back(std::move(sound));
    m_playing.back()->play();
}

Board &shared()
{
    // Never destroyed: its sinks must not outlive the application object at exit.
    static Board *const board = new Board(nullptr, nullptr);
    return *board;
}

void rustle()
{
    shared().play(QStringLiteral("rustle"), &Synth::rustle, 0.45f);
}

void crumple()
{
    shared().play(QStringLiteral("crumple"), &Synth::crumple, 0.55f);
}

void boop()
{
    shared().play(QStringLiteral("boop"), &Synth::boop, 0.4f);
}

void snip()
{
    shared().play(QStringLiteral("snip"), &Synth::snip, 0.55f);
}

void tap()
{
    shared().play(QStringLiteral("tap"), &Synth::tap, 0.3f);
}

void system(const QString &name, float volume)
{
    shared().system(name, volume);
}

} // namespace SoundBoard
