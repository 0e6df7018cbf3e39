#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

// One sound made from WAV bytes: a volume, a start, and whether it is still sounding.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void setVolume(float volume) = 0;
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
};

// Where sounds are played. Without a usable audio device nothing is made and nothing is said.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // A new, independent sound from WAV bytes; null when they cannot be played here.
    virtual std::unique_ptr<Sound> make(const QByteArray &wav) = 0;

    // The default audio output of the desktop (Qt Multimedia), looked up at each make().
    static std::unique_ptr<SoundOutput> audioDevice();

    // 16-bit PCM samples and their layout, read from a canonical WAV file.
    struct Pcm {
        int sampleRate = 0;
        int channels = 0;
        QByteArray samples;
    };
    static std::optional<Pcm> readWav(const QByteArray &wav);
};
