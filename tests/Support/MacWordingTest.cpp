// Every text of src/ that names a macOS thing reaches the person in its Linux form. The texts are read
// from the sources themselves, so a new one cannot slip by.
#include "Support/Langue.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// A string literal of the code, adjacent pieces joined, with the calls it sits in, innermost first.
struct Literal {
    QString text;
    QStringList calls;
    QString where;
};

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A small C++ lexer: comments, character literals, numbers with digit separators, plain, prefixed and
// raw string literals. It keeps the names of the calls left open before each literal.
class Scanner {
public:
    Scanner(const QString &code, const QString &file)
        : s_(code)
        , file_(file)
    {
    }

    std::vector<Literal> literals()
    {
        while (i_ < s_.size())
            step();
        flush();
        return found_;
    }

private:
    const QString s_;
    const QString file_;
    qsizetype i_ = 0;
    int line_ = 1;
    std::vector<Literal> found_;
    std::optional<Literal> pending_; // a literal that the next one may continue
    QStringList open_;                // names before each "(" not closed yet; empty for a bare "("
    QString lastName_;

    QChar at(qsizetype k) const { return k < s_.size() ? s_[k] : QChar(); }

    void advance(qsizetype n)
    {
        for (qsizetype k = 0; k < n && i_ < s_.size(); ++k, ++i_)
            if (s_[i_] == u'\n')
                ++line_;
    }

    void flush()
    {
        if (pending_)
            found_.push_back(*pending_);
        pending_.reset();
    }

    void step()
    {
        const QChar c = s_[i_];
        if (c.isSpace()) {
            advance(1);
        } else if (c == u'/' && at(i_ + 1) == u'/') {
            advance(s_.indexOf(u'\n', i_) < 0 ? s_.size() - i_ : s_.indexOf(u'\n', i_) - i_);
        } else if (c == u'/' && at(i_ + 1) == u'*') {
            const qsizetype end = s_.indexOf(QStringLiteral("*/"), i_ + 2);
            advance(end < 0 ? s_.size() - i_ : end + 2 - i_);
        } else if (c == u'"') {
            string(QString());
        } else if (c == u'\'') {
            quoted(u'\'');
        } else if (c.isDigit() || (c == u'.' && at(i_ + 1).isDigit())) {
            number();
        } else if (identifierChar(c)) {
            name();
        } else {
            punctuation(c);
        }
    }

    void number()
    {
        flush();
        advance(1);
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (identifierChar(c) || c == u'.' || (c == u'\'' && identifierChar(at(i_ + 1))) ||
                ((c == u'+' || c == u'-') && QStringLiteral("eEpP").contains(s_[i_ - 1])))
                advance(1);
            else
                break;
        }
    }

    void name()
    {
        const qsizetype start = i_;
        while (i_ < s_.size() && identifierChar(s_[i_]))
            advance(1);
        const QString word = s_.mid(start, i_ - start);
        static const QStringList prefixes = {QStringLiteral("u8"), QStringLiteral("u"), QStringLiteral("U"),
                                             QStringLiteral("L")};
        if (at(i_) == u'"' && ((word.endsWith(u'R') && prefixes.contains(word.chopped(1))) || word == u"R")) {
            string(QStringLiteral("raw"));
        } else if (at(i_) == u'"' && prefixes.contains(word)) {
            string(QString());
        } else if (at(i_) == u'\'' && prefixes.contains(word)) {
            quoted(u'\'');
        } else {
            flush();
            lastName_ = word;
        }
    }

    void punctuation(QChar c)
    {
        flush();
        if (c == u':' && at(i_ + 1) == u':') {
            advance(2); // keeps the name: Langue::texte is called "texte"
            return;
        }
        if (c == u'(')
            open_.push_back(lastName_);
        else if (c == u')' && !open_.isEmpty())
            open_.pop_back();
        else if (c == u';' || c == u'{' || c == u'}')
            open_.clear();
        lastName_.clear();
        advance(1);
    }

    // A character literal (skipped) or the body of a plain string literal (returned unescaped).
    QString quoted(QChar quote)
    {
        flush();
        advance(1);
        QString text;
        while (i_ < s_.size() && s_[i_] != quote) {
            if (s_[i_] == u'\\') {
                const QChar e = at(i_ + 1);
                text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                advance(2);
            } else {
                text += s_[i_];
                advance(1);
            }
        }
        advance(1);
        return text;
    }

    void string(const QString &kind)
    {
        std::optional<Literal> previous = std::move(pending_);
        pending_.reset();
        const int line = line_;
        QString text;
        if (kind.isEmpty()) {
            text = quoted(u'"');
        } else {
            const qsizetype paren = s_.indexOf(u'(', i_);
            const QString close = QStringLiteral(")") + s_.mid(i_ + 1, paren - i_ - 1) + QStringLiteral("\"");
            const qsizetype end = s_.indexOf(close, paren);
            text = s_.mid(paren + 1, end - paren - 1);
            advance(end + close.size() - i_);
        }
        if (previous) {
            previous->text += text;
            pending_ = std::move(previous);
        } else {
            QStringList calls(open_.rbegin(), open_.rend());
            pending_ = Literal{text, calls, file_ + QLatin1Char(':') + QString::number(line)};
        }
        lastName_.clear();
    }
};

std::vector<Literal> sourceLiterals()
{
    std::vector<Literal> all;
    QDirIterator files(QStringLiteral(HOLLYQUILL_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (Literal &literal : Scanner(QString::fromUtf8(file.readAll()), file.fileName()).literals())
            all.push_back(std::move(literal));
    }
    return all;
}

const QRegularExpression &macThings()
{
    static const QRegularExpression names(QStringLiteral(
        "⌘|⌥|\\bMac\\b|iCloud|AirDrop|\\bMessages\\b|\\bFinder\\b|barre des menus|Réglages Système"));
    return names;
}

// What never reaches the person: journal lines and bytes sent over the network. Wrappers of a text
// are looked through to the call that takes it.
bool neverShown(const Literal &literal)
{
    static const QStringList wrappers = {QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                         QStringLiteral("QLatin1StringView"), QStringLiteral("fromUtf8"),
                                         QStringLiteral("QString")};
    for (const QString &call : literal.calls) {
        if (call == u"QByteArrayLiteral")
            return true;
        if (!wrappers.contains(call))
            return call == u"note" || call == u"line" || call == u"journal";
    }
    return false;
}

} // namespace

TEST(MacWording, TheScannerReadsTheSourcesAsTheCompilerDoes)
{
    // Adjacent pieces are one text, comments are no texts, raw strings and digit separators are read.
    const QString code = QStringLiteral(
        "int n = 1'000; // \"commentaire ⌘\"\n"
        "auto a = u'\"'; /* \"bloc\" */ show(Langue::texte(QStringLiteral(\"un \" \"deux\\n\")));\n"
        "note(QStringLiteral(\"synchro : iCloud\") + x); auto r = QStringLiteral(R\"re(a\"b)re\");\n");
    const std::vector<Literal> found = Scanner(code, QStringLiteral("code")).literals();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].text, QStringLiteral("un deux\n"));
    EXPECT_EQ(found[0].calls, (QStringList{QStringLiteral("QStringLiteral"), QStringLiteral("texte"),
                                           QStringLiteral("show")}));
    EXPECT_EQ(found[0].where, QStringLiteral("code:2"));
    EXPECT_FALSE(neverShown(found[0]));
    EXPECT_EQ(found[1].text, QStringLiteral("synchro : iCloud"));
    EXPECT_TRUE(neverShown(found[1]));
    EXPECT_EQ(found[2].text, QStringLiteral("a\"b"));
}

TEST(MacWording, EveryShownTextNamingAMacThingHasALinuxForm)
{
    QTranslator french;
    ASSERT_TRUE(french.load(QStringLiteral(":/i18n/hollyquill_fr.qm")));
    QCoreApplication::installTranslator(&french);

    QStringList shown;
    QStringList leftOut;
    for (const Literal &literal : sourceLiterals()) {
        if (!literal.text.contains(macThings()))
            continue;
        if (neverShown(literal)) {
            leftOut << literal.text;
            continue;
        }
        shown << literal.text;
        const QString linuxForm = Langue::texte(literal.text);
        EXPECT_FALSE(linuxForm.contains(macThings()))
            << literal.where.toStdString() << ": " << literal.text.toStdString() << " → " << linuxForm.toStdString();
    }
    QCoreApplication::removeTranslator(&french);

    // The scan sees the texts in their pieces and calls: a tool bar entry, a tutorial step joined from
    // two lines, a toast; the journal's lines and the web agent are left out.
    EXPECT_TRUE(shown.contains(QStringLiteral("Coller une image  (⌘V)")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Trouve un cadeau sur n'importe quel site et glisse son image sur la "
                                              "feuille. Tu peux aussi la copier, puis faire ⌘V ici. L'app la "
                                              "découpe toute seule !")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Cette liste a été jetée sur un autre Mac.")));
    EXPECT_TRUE(leftOut.contains(QStringLiteral("synchro : iCloud Drive")));
    EXPECT_EQ(leftOut.filter(QStringLiteral("Mozilla/5.0")).size(), 1);
}
