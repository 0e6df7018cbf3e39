/*
 * Checks the steps that turn a title into letters before any of them is placed. RansomTitle::words
 * splits the text into words and letters and gives each letter a running number and a seed;
 * drawnText shortens huge titles beforehand; stackOrder and delay then work from a word and a
 * letter number. The numbers matter throughout, since both the seed and the moment a letter
 * appears are computed from them.
 */
#include "Drawing/RansomTitle.h"

#include "TitleTestPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using RansomTitle::Letter;
using RansomTitle::Word;

// The words as lists of letter texts, and the running letter numbers.
QList<QStringList> texts(const std::vector<Word> &words)
{
    QList<QStringList> result;
    for (const Word &word : words) {
        QStringList letters;
        for (const Letter &letter : word.letters)
            letters << letter.text;
        result << letters;
    }
    return result;
}

// Flattens the numbers of all words into one list, so a count that restarted at a word would show
// up.
QList<int> ids(const std::vector<Word> &words)
{
    QList<int> result;
    for (const Word &word : words) {
        for (const Letter &letter : word.letters)
            result << letter.id;
    }
    return result;
}

// words holds one list per expected word, each with the texts of its letters; name only labels a
// failure.
struct SplitCase {
    const char *name;
    QString title;
    QList<QStringList> words;
};

} // namespace

TEST(RansomTitleWords, Splitting)
{
    const QString arabic1 = QStringLiteral("عيد");
    const QString arabic2 = QStringLiteral("سعيد");
    // Runs of three become words of their own: the eight kana of one case give 3 + 3 + 2, and the
    // four Thai clusters give 3 + 1. A part holding a joined script such as Arabic stays a single
    // letter, even when it also holds characters that would otherwise be cut into runs.
    const SplitCase cases[] = {
        {"empty", QString(), {}},
        {"blanks only", QStringLiteral(" \t\n\u00A0\u3000"), {}},
        {"one letter", QStringLiteral("A"), {{"A"}}},
        {"blanks of every kind",
         QStringLiteral(" a\u00A0b\u2003c\td\r\ne\u3000f\u2028g\u202Fh "),
         {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}}},
        {"markup is letters", QStringLiteral("<b>x</b>"), {{"<", "b", ">", "x", "<", "/", "b", ">"}}},
        {"clusters",
         QStringLiteral("Re\u0302ve 🎅🏻👨‍👩‍👧!"),
         {{"R", "e\u0302", "v", "e"}, {"🎅🏻", "👨‍👩‍👧", "!"}}},
        {"arabic words stay whole", arabic1 + QStringLiteral("  ") + arabic2, {{arabic1}, {arabic2}}},
        {"hebrew is cut into letters",
         QStringLiteral("חנוכה 2025"),
         {{"ח", "נ", "ו", "כ", "ה"}, {"2", "0", "2", "5"}}},
        {"kana in runs of three",
         QStringLiteral("メリークリスマス"),
         {{"メ", "リ", "ー"}, {"ク", "リ", "ス"}, {"マ", "ス"}}},
        {"thai clusters in runs", QStringLiteral("สวัสดี"), {{"ส", "วั", "ส"}, {"ดี"}}},
        {"devanagari stays whole", QStringLiteral("नमस्ते"), {{QStringLiteral("नमस्ते")}}},
        {"joined before unspaced", QStringLiteral("日本") + arabic1, {{QStringLiteral("日本") + arabic1}}},
        {"a part with kana is cut in runs from its start",
         QStringLiteral("Noël2025日本語です"),
         {{"N", "o", "ë"}, {"l", "2", "0"}, {"2", "5", "日"}, {"本", "語", "で"}, {"す"}}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Word> words = RansomTitle::words(c.title);
        EXPECT_EQ(texts(words), c.words);
        for (std::size_t k = 0; k < words.size(); ++k)
            EXPECT_EQ(words[k].id, int(k));
        // The expected numbers are 0, 1, 2 and so on across word borders. A word kept whole uses
        // up one number, so the two Arabic words are 0 and 1.
        QList<int> running;
        for (int n = 0; n < ids(words).size(); ++n)
            running << n;
        EXPECT_EQ(ids(words), running);
    }
}

TEST(RansomTitleWords, SeedsComeFromPositionAndFirstScalar)
{
    const std::vector<Word> words = RansomTitle::words(QStringLiteral("A"));
    ASSERT_EQ(words.size(), 1u);
    // The ull suffix matters: 65 × 2654435761 does not fit in 32 bits.
    EXPECT_EQ(words[0].letters[0], (Letter{0, QStringLiteral("A"), 13 + 65ull * 2654435761ull}));

    // "Rêve  2025", composed and decomposed: never normalised, so the ê differs.
    const std::vector<Word> composed = RansomTitle::words(QStringLiteral("R\u00EAve  2025"));
    const std::vector<Word> decomposed = RansomTitle::words(QStringLiteral("Re\u0302ve  2025"));
    ASSERT_EQ(composed.size(), 2u);
    ASSERT_EQ(decomposed.size(), 2u);
    EXPECT_EQ(composed[0].letters[1],
              (Letter{1, QStringLiteral("\u00EA"), 97 + 13 + 0xEAull * 2654435761ull}));
    // Only the cluster's first scalar counts, here the plain e (0x65); the combining accent after
    // it leaves the seed alone.
    EXPECT_EQ(decomposed[0].letters[1],
              (Letter{1, QStringLiteral("e\u0302"), 97 + 13 + 0x65ull * 2654435761ull}));
    // Both spellings of the first word have four clusters, so the digits get the same numbers and
    // seeds in either title.
    EXPECT_EQ(composed[1].letters, decomposed[1].letters);
    // Blanks take no number, not even two in a row: the "2" is letter 4, and its position adds 4 ×
    // 97 + 13 = 401.
    EXPECT_EQ(composed[1].letters[0],
              (Letter{4, QStringLiteral("2"), 4 * 97 + 13 + 0x32ull * 2654435761ull}));

    // An emoji's first scalar, not its first UTF-16 unit; wrapping arithmetic far down a title.
    EXPECT_EQ(RansomTitle::seed(0, QStringLiteral("🎁")), 13 + 0x1F381ull * 2654435761ull);
    // With no text there is no scalar to multiply, and only the position's part is left: 3 × 97 +
    // 13 = 304.
    EXPECT_EQ(RansomTitle::seed(3, QString()), 3u * 97 + 13);
    EXPECT_EQ(RansomTitle::seed(199, QStringLiteral("\U0010FFFF")),
              199ull * 97 + 13 + 0x10FFFFull * 2654435761ull);
}

TEST(RansomTitleWords, HugeTitlesAreDrawnInPart)
{
    EXPECT_EQ(RansomTitle::drawnText(QStringLiteral("Ma liste")), QStringLiteral("Ma liste"));
    EXPECT_EQ(RansomTitle::drawnText(QString()), QString());

    QString gifts;
    for (int k = 0; k < 100000; ++k)
        gifts += QStringLiteral("🎁");
    const QString drawn = RansomTitle::drawnText(gifts);
    // The limit counts characters, while size() counts UTF-16 units, two for each of these emoji.
    // A cut by units would keep half as many.
    EXPECT_EQ(drawn.size(), 2 * RansomTitle::maxDrawnCharacters);
    EXPECT_TRUE(gifts.startsWith(drawn));

    // One endless joined word is cut too, and the letters kept are those of the whole title.
    const QString arabic = QString(100000, QChar(0x0628));
    // words() is given the shortened text here. Its single letter has as many units as the limit,
    // because this Arabic character takes one unit.
    const std::vector<Word> words = RansomTitle::words(RansomTitle::drawnText(arabic));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].letters[0].text.size(), RansomTitle::maxDrawnCharacters);
    // The cut keeps the start of the text, and the seed needs only the position and first scalar,
    // so it equals the seed of the uncut title.
    EXPECT_EQ(words[0].letters[0].seed, RansomTitle::seed(0, arabic));
}

TEST(RansomTitleWords, RightToLeftWordsStackReversedOthersInReadingOrder)
{
    const struct {
        QString title;
        QList<QStringList> stacked;
    } cases[] = {
        {QStringLiteral("חנוכה 2025"), {{"ה", "כ", "ו", "נ", "ח"}, {"2", "0", "2", "5"}}},
        {QStringLiteral("שלום Noël"), {{"ם", "ו", "ל", "ש"}, {"N", "o", "ë", "l"}}},
        {QStringLiteral("Noël שלום"), {{"N", "o", "ë", "l"}, {"ם", "ו", "ל", "ש"}}},
        {QStringLiteral("عيد 12"), {{QStringLiteral("عيد")}, {"1", "2"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QList<QStringList> stacked;
        for (const Word &word : RansomTitle::words(c.title)) {
            QStringList letters;
            // Only the letters inside a right-to-left word are reversed; the words keep the order
            // words() gave them. An Arabic word is one letter, so reversing leaves it as it was.
            for (const Letter &letter : RansomTitle::stackOrder(word))
                letters << letter.text;
            stacked << letters;
        }
        EXPECT_EQ(stacked, c.stacked);
    }
}

TEST(RansomTitleWords, LettersPopInReadingOrder)
{
    const struct {
        int id;
        double seconds;
    } cases[] = {{0, 0.3}, {1, 0.335}, {3, 0.405}, {10, 0.65}, {199, 7.265}};
    // The delay is 0.3 seconds plus 0.035 for each letter before this one: letter 10 waits 0.3 +
    // 0.35 = 0.65, and letter 199 waits 7.265, with no ceiling reached by then.
    for (const auto &c : cases)
        EXPECT_NEAR(RansomTitle::delay(c.id), c.seconds, 1e-12) << c.id;
}
