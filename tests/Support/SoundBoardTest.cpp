/*
 * Tests the sound board against a fake output, then the real output and its WAV reader. A play
 * passes the sound switch, takes its bytes from the cache or synthesizes them, asks the output for
 * a sound, sets its volume and starts it. The board keeps started sounds alive and drops finished
 * ones when another starts. The fake shares a record of each sound with the test, which ends a
 * sound by clearing its playing flag. The shared board outlives a test, so the one that borrows it
 * must detach its switch and output.
 */
#include "Support/SoundBoard.h"

#include "Platform/SoundOutput.h"
#include "Support/Synth.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records every sound made; a test decides which ones are still playing.
struct FakeOutput final : SoundOutput {
    // Held jointly by the test and the sound, so it can still be read after the board has
    // destroyed the sound. The volume of -1 marks one that was never set.
    struct Made {
        QByteArray wav;
        float volume = -1;
        bool started = false;
        bool playing = false;
        bool destroyed = false;
    };

    // Writes each call through to the shared record. Nothing here ends playback: isPlaying() stays
    // true until a test clears the flag.
    struct FakeSound final : Sound {
        std::shared_ptr<Made> made;
        explicit FakeSound(std::shared_ptr<Made> m) : made(std::move(m)) {}
        ~FakeSound() override { made->destroyed = true; }
        void setVolume(float volume) override { made->volume = volume; }
        void play() override { made->started = made->playing = true; }
        bool isPlaying() const override { return made->playing; }
    };

    std::vector<std::shared_ptr<Made>> made;
    // When set, make() returns null and records nothing, standing for an output with no device.
    bool refuse = false;

    std::unique_ptr<Sound> make(const QByteArray &wav) override
    {
        if (refuse)
            return nullptr;
        made.push_back(std::make_shared<Made>(Made{wav}));
        return std::make_unique<FakeSound>(made.back());
    }
};

struct BoardFixture : ::testing::Test {
    std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
    bool soundsOn = true;
    // The switch reads soundsOn whenever it is asked, so a test can flip it without rebuilding the
    // board. The output must be declared before the board, whose initializer uses it.
    SoundBoard::Board board{output, [this] { return soundsOn; }};
};

} // namespace

using SoundBoardRules = BoardFixture;

TEST_F(SoundBoardRules, SilentWhileSoundsAreOff)
{
    soundsOn = false;
    board.play(QStringLiteral("snip"), &Synth::snip, 0.55f);
    board.system(QStringLiteral("Pop"), 0.45f);
    // An empty cache shows that the switch is consulted before any synthesis, not just before
    // playback.
    EXPECT_TRUE(board.cache().empty());
    EXPECT_TRUE(output->made.empty());
    EXPECT_TRUE(board.playing().empty());

    soundsOn = true;
    board.play(QStringLiteral("snip"), &Synth::snip, 0.55f);
    EXPECT_EQ(output->made.size(), 1u);
}

TEST_F(SoundBoardRules, SilentWithoutASoundSwitch)
{
    // With no switch at all the board stays silent, rather than taking sounds to be on.
    board.setSoundsOn(nullptr);
    board.play(QStringLiteral("snip"), &Synth::snip, 0.55f);
    board.system(QStringLiteral("Pop"), 0.45f);
    EXPECT_TRUE(board.cache().empty());
    EXPECT_TRUE(output->made.empty());
}

TEST_F(SoundBoardRules, FirstPlaySynthesizesThenTheCacheIsReused)
{
    // Static, so the lambda can count without capturing anything; reset below because the value
    // outlives one run of the test.
    static int synthCalls = 0;
    synthCalls = 0;
    auto countingSnip = [] {
        ++synthCalls;
        return Synth::snip();
    };
    board.play(QStringLiteral("snip"), countingSnip, 0.55f);
    board.play(QStringLiteral("snip"), countingSnip, 0.55f);
    EXPECT_EQ(synthCalls, 1);
    ASSERT_EQ(board.cache().size(), 1u);
    EXPECT_EQ(board.cache().at(QStringLiteral("snip")), Synth::wav(Synth::snip()));

    // Two quick snips are two sounds, both playing.
    ASSERT_EQ(output->made.size(), 2u);
    EXPECT_TRUE(output->made[0]->playing && output->made[1]->playing);
    EXPECT_FALSE(output->made[0]->destroyed);
    EXPECT_EQ(board.playing().size(), 2u);
    EXPECT_EQ(output->made[1]->wav, board.cache().at(QStringLiteral("snip")));
    EXPECT_EQ(output->made[1]->volume, 0.55f);
}

TEST_F(SoundBoardRules, StartingDropsFinishedSoundsInOrder)
{
    for (int i = 0; i < 4; ++i)
        board.play(QStringLiteral("tap"), &Synth::tap, 0.3f);
    // Ends the first and third of four sounds, leaving survivors on both sides of a gap to show
    // that their order is kept.
    output->made[0]->playing = false;
    output->made[2]->playing = false;
    // A finished sound stays until the next start.
    EXPECT_EQ(board.playing().size(), 4u);
    EXPECT_FALSE(output->made[0]->destroyed);

    board.play(QStringLiteral("tap"), &Synth::tap, 0.3f);
    // Four sounds less the two finished, plus the new one, make three.
    ASSERT_EQ(board.playing().size(), 3u);
    EXPECT_TRUE(output->made[0]->destroyed);
    EXPECT_TRUE(output->made[2]->destroyed);
    EXPECT_EQ(board.playing()[0]->isPlaying(), true);
    EXPECT_FALSE(output->made[1]->destroyed);
    EXPECT_FALSE(output->made[3]->destroyed);
    EXPECT_FALSE(output->made[4]->destroyed);
}

TEST_F(SoundBoardRules, NoDeviceIsSilenceButTheBytesStayCached)
{
    output->refuse = true;
    board.play(QStringLiteral("boop"), &Synth::boop, 0.4f);
    EXPECT_TRUE(board.playing().empty());
    // Synthesis and caching come before the output is asked, so a refusal loses the sound but not
    // the bytes.
    EXPECT_EQ(board.cache().count(QStringLiteral("boop")), 1u);
}

TEST_F(SoundBoardRules, NamedSounds)
{
    // Neither name yields a sound: "Basso" is not known, and "pop" fails because the match is
    // case-sensitive. Unknown names leave no cache entry either.
    board.system(QStringLiteral("Basso"), 0.45f);
    board.system(QStringLiteral("pop"), 0.45f);
    EXPECT_TRUE(output->made.empty());
    EXPECT_TRUE(board.cache().empty());

    board.system(QStringLiteral("Pop"), 0.45f);
    // Volume belongs to each play and is not stored with the cached bytes, so the same name can
    // sound at 0.45 and then at 0.2.
    board.system(QStringLiteral("Pop"), 0.2f);
    ASSERT_EQ(output->made.size(), 2u);
    EXPECT_EQ(output->made[0]->wav, Synth::wav(Synth::pop()));
    EXPECT_EQ(output->made[0]->volume, 0.45f);
    EXPECT_EQ(output->made[1]->volume, 0.2f);
    EXPECT_EQ(board.playing().size(), 2u);
}

TEST(SoundBoard, EffectsUseTheirSoundsAndVolumesAndFollowThePreference)
{
    // The free functions go through this process-wide board, so replacing its output and switch
    // redirects them to the fake.
    SoundBoard::Board &shared = SoundBoard::shared();
    auto output = std::make_shared<FakeOutput>();
    shared.setOutput(output);
    bool soundsOn = true;
    shared.setSoundsOn([&soundsOn] { return soundsOn; });

    struct Effect {
        void (*play)();
        std::vector<float> (*synth)();
        float volume;
    };
    // Pairs each public effect with the synthesizer and volume it must use; a swapped pair shows
    // as different bytes or volume on the latest record.
    const Effect effects[] = {{&SoundBoard::rustle, &Synth::rustle, 0.45f},
                              {&SoundBoard::crumple, &Synth::crumple, 0.55f},
                              {&SoundBoard::boop, &Synth::boop, 0.4f},
                              {&SoundBoard::snip, &Synth::snip, 0.55f},
                              {&SoundBoard::tap, &Synth::tap, 0.3f},
                              {[] { SoundBoard::system(QStringLiteral("Pop"), 0.45f); }, &Synth::pop, 0.45f}};
    for (const Effect &e : effects) {
        e.play();
        ASSERT_FALSE(output->made.empty());
        EXPECT_EQ(output->made.back()->wav, Synth::wav(e.synth()));
        EXPECT_EQ(output->made.back()->volume, e.volume);
    }
    EXPECT_EQ(output->made.size(), 6u);

    soundsOn = false;
    SoundBoard::snip();
    SoundBoard::system(QStringLiteral("Pop"), 0.45f);
    EXPECT_EQ(output->made.size(), 6u);
    // The switch captures a local by reference, so it must be removed before the test returns.
    shared.setSoundsOn(nullptr);
    shared.setOutput(nullptr);
}

namespace {

int messagesSeen = 0;
QtMessageHandler previousHandler = nullptr;

// Counts each Qt message and passes it on to the handler that was in place, so output is still
// reported as usual.
void countMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    ++messagesSeen;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

TEST(SoundOutput, DesktopOutputIsQuietWithOrWithoutADevice)
{
    const std::unique_ptr<SoundOutput> output = SoundOutput::audioDevice();
    const QByteArray wav = Synth::wav(Synth::tap());
    // The first look-up may let the audio backend say once that it found no server.
    output->make(wav);

    messagesSeen = 0;
    previousHandler = qInstallMessageHandler(countMessages);
    std::vector<std::unique_ptr<Sound>> sounds;
    for (int i = 0; i < 20; ++i) {
        // A null sound is accepted here, so the test also passes on a machine with no audio
        // device.
        if (auto sound = output->make(wav)) {
            sound->setVolume(0.0f);
            sound->play();
            sounds.push_back(std::move(sound));
        }
    }
    EXPECT_EQ(output->make(QByteArray("RIFF not a sound")), nullptr);
    // Destroys the sounds while the counting handler is still installed, so messages from their
    // teardown count too.
    sounds.clear();
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(messagesSeen, 0);
}

TEST(SoundOutput, ReadsOurWavLayoutOnly)
{
    const std::vector<float> samples{0.5f, -0.25f, 0.0f};
    const QByteArray wav = Synth::wav(samples);
    const auto pcm = SoundOutput::readWav(wav);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, 1);
    // The samples start right after the 44-byte header.
    EXPECT_EQ(pcm->samples, wav.mid(44));

    EXPECT_TRUE(SoundOutput::readWav(Synth::wav({})).has_value());

    // Returns a copy with one byte changed, so each check below breaks a single header field and
    // leaves the original intact.
    auto broken = [&wav](int at, char value) {
        QByteArray b = wav;
        b[at] = value;
        return b;
    };
    // One byte short of a full header.
    EXPECT_FALSE(SoundOutput::readWav(wav.left(43)));
    EXPECT_FALSE(SoundOutput::readWav(wav.left(wav.size() - 1))); // data shorter than its size
    EXPECT_FALSE(SoundOutput::readWav(broken(0, 'X')));           // not RIFF
    EXPECT_FALSE(SoundOutput::readWav(broken(20, 3)));            // not integer PCM
    EXPECT_FALSE(SoundOutput::readWav(broken(34, 8)));            // 8-bit
    EXPECT_FALSE(SoundOutput::readWav(broken(22, 0)));            // no channel
    // The data size was 6 for three samples. Writing 3 still fits in the bytes present, so only
    // its oddness can cause the rejection.
    EXPECT_FALSE(SoundOutput::readWav(broken(40, '\x03')));       // odd data size
}
