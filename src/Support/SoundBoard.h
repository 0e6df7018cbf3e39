#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Sound;
class SoundOutput;

// The one place the application makes a sound; silent while the user's sound switch is off.
// Main thread only.
namespace SoundBoard {

void rustle();  // volume 0.45
void crumple(); // volume 0.55
void boop();    // volume 0.4
void snip();    // volume 0.55
void tap();     // volume 0.3
// A named desktop sound ("Pop"); an unknown name plays nothing.
void system(const QString &name, float volume);

class Board final {
public:
    // soundsOn tells whether the user's sound switch is on; without it the board is silent.
    Board(std::shared_ptr<SoundOutput> output, std::function<bool()> soundsOn);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Synthesizes the sound on its first playing, then plays its cached bytes.
    void play(const QString &name, std::vector<float> (*synth)(), float volume);
    void system(const QString &name, float volume);

    void setOutput(std::shared_ptr<SoundOutput> output);
    void setSoundsOn(std::function<bool()> soundsOn);

    // WAV bytes by sound name, filled on first playing.
    const std::map<QString, QByteArray> &cache() const { return m_cache; }
    // Sounds started and not yet dropped: those still playing, plus the newest.
    const std::vector<std::unique_ptr<Sound>> &playing() const { return m_playing; }

private:
    bool soundsOn() const;
    void playBytes(const QString &name, std::vector<float> (*synth)(), float volume);
    void start(std::unique_ptr<Sound> sound);

    std::shared_ptr<SoundOutput> m_output;
    std::function<bool()> m_soundsOn;
    std::map<QString, QByteArray> m_cache;
    std::vector<std::unique_ptr<Sound>> m_playing;
};

// The board the effects above play on; silent, with no output and no sound switch, until the
// application gives it both.
Board &shared();

} // namespace SoundBoard
