/*
 * Looks up shown texts by their French key, and lets the user pick the interface language. The
 * choice is kept in the settings as a one-element list of codes; at startup it decides which
 * embedded table is installed, and Qt's own table follows that one. The menu lists the embedded
 * tables, and a click passes through the shared target object, which stores the code and calls the
 * relaunch callback if the choice changed. Texts already on screen are not updated here, so a new
 * choice shows after a restart.
 */
#include "Support/Langue.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <algorithm>
#include <memory>

namespace Langue {

namespace {

const char *const context = "Hollyquill";
const QString tables = QStringLiteral(":/i18n");
const QString tablePrefix = QStringLiteral("hollyquill_");
const QString choiceKey = QStringLiteral("AppleLanguages");

// translate() hands back the source text when no table has it, so a result equal to the key means
// "not found" to callers.
QString lookUp(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate(context, utf8.constData());
}

QStringList shippedCodes()
{
    QStringList codes;
    const QStringList files =
        QDir(tables).entryList({tablePrefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    // "hollyquill_pt_BR.qm" loses its 11-character prefix, then ".qm", leaving "pt_BR".
    for (const QString &file : files)
        codes << file.mid(tablePrefix.size()).chopped(3);
    return codes;
}

// The first character (grapheme) upper-cased, the rest unchanged.
QString capitalised(const QString &name)
{
    // Cutting by grapheme keeps a letter and its combining accent together, where taking one QChar
    // would split them. An empty name has no next boundary and is returned as it is.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype first = graphemes.toNextBoundary();
    if (first <= 0)
        return name;
    return name.left(first).toUpper() + name.mid(first);
}

QString nameOf(const QString &code)
{
    const QLocale locale(code);
    // A code Qt does not know yields the C locale, whose name would mislead; the code itself is
    // then shown.
    const QString native = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    return capitalised(native.isEmpty() ? code : native);
}

// Qt's own table (its file, print and message dialogs) in the language of the application's table,
// owned by that table and gone with it.
void installQtTable(QTranslator &table)
{
    auto *qt = new QTranslator(&table);
    // The language is read from the table actually loaded, not from the one asked for, so after a
    // fallback to French Qt's dialogs are French too.
    if (qt->load(QLocale(table.language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace

QString texte(const QString &key)
{
    const QString found = lookUp(key);
    // Untranslated, "Ouvrir##menu" shows as "Ouvrir"; the part from "##" on only tells apart keys
    // with the same wording. A key without "##" is returned whole.
    if (found == key) {
        const qsizetype cut = key.indexOf(QLatin1String("##"));
        if (cut >= 0)
            return key.left(cut);
    }
    return found;
}

QString texteEntier(const QString &key)
{
    return lookUp(key);
}

std::optional<QString> choisie(const QSettings &settings)
{
    const QVariant value = settings.value(choiceKey);
    // A one-element list comes back from the INI file as a plain string.
    const QStringList codes = value.toStringList();
    // An empty first code counts as no choice, just like a missing key.
    if (codes.isEmpty() || codes.first().isEmpty())
        return std::nullopt;
    return codes.first();
}

QList<Disponible> disponibles()
{
    return disponibles(shippedCodes());
}

QList<Disponible> disponibles(const QStringList &codes)
{
    QList<Disponible> languages;
    for (const QString &code : codes) {
        if (code != QLatin1String("Base"))
            languages.append({code, nameOf(code)});
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves names that compare equal in the order their codes were given.
    std::stable_sort(
        languages.begin(), languages.end(),
        [&collator](const Disponible &a, const Disponible &b) { return collator.compare(a.nom, b.nom) < 0; });
    return languages;
}

QTranslator *installerTraduction(const QSettings &settings)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const std::optional<QString> chosen = choisie(settings);
    const QLocale locale = chosen ? QLocale(*chosen) : QLocale::system();
    // The unique_ptr deletes the translator if both loads fail; after success, release() leaves it
    // to its parent, the application.
    auto translator = std::make_unique<QTranslator>(app);
    // Without a table of its own a language gets the French one: the texts are French already, and
    // that table gives the ones naming macOS keys and menus their Linux wording.
    if (!translator->load(locale, QStringLiteral("hollyquill"), QStringLiteral("_"), tables) &&
        !translator->load(tablePrefix + QStringLiteral("fr"), tables))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    installQtTable(*translator);
    // A system locale naming no language (C, POSIX): dates, numbers and prices follow the interface.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(translator->language()));
    return translator.release();
}

QMenu *menu(QSettings &settings, std::function<void()> relaunch, QWidget *parent)
{
    const std::optional<QString> chosen = choisie(settings);
    auto *languages = new QMenu(texte(QStringLiteral("Langue")), parent);
    // The settings are captured by reference and must outlive the menu's items, while each item
    // keeps its own copy of relaunch.
    auto add = [languages, &settings, relaunch](const QString &title, const QVariant &code, bool checked) {
        QAction *item = languages->addAction(title);
        item->setCheckable(true);
        item->setChecked(checked);
        item->setData(code);
        QObject::connect(item, &QAction::triggered, &Cible::shared(),
                         [item, &settings, relaunch] { Cible::shared().choisir(settings, item, relaunch); });
    };
    // The invalid QVariant marks the item that follows the system; Cible::choisir turns it back
    // into "no code".
    add(texte(QStringLiteral("Langue du Mac")), QVariant(), !chosen);
    languages->addSeparator();
    for (const Disponible &language : disponibles())
        add(language.nom, language.code, chosen == language.code);
    return languages;
}

void choisir(QSettings &settings, const std::optional<QString> &code, const std::function<void()> &relaunch)
{
    if (enregistrer(settings, code) && relaunch)
        relaunch();
}

// Choosing "fr" when "fr" is stored, or no code when none is stored, writes nothing and returns
// false, so no relaunch follows.
bool enregistrer(QSettings &settings, const std::optional<QString> &code)
{
    const std::optional<QString> current = choisie(settings);
    if (code) {
        if (current == code)
            return false;
        settings.setValue(choiceKey, QStringList{*code});
    } else {
        if (!current)
            return false;
        settings.remove(choiceKey);
    }
    // Written out before returning, because the caller may relaunch at once and the new process
    // must find the choice in the file.
    settings.sync();
    return true;
}

// The script polls with kill -0, which sends no signal and only tests that the process exists.
// With the defaults it sleeps 0.2 s up to 150 times, about 30 s, then exits without starting
// anything. Once the process is gone, exec replaces the shell with the program.
QStringList argumentsDeRelance(const QString &program, qint64 pid, int checks, double interval)
{
    // $0 is the program and $1 the old process: both stay arguments, never part of the script.
    const QString script = QStringLiteral("i=0; while kill -0 \"$1\" 2>/dev/null; do [ $i -lt ") +
                           QString::number(checks) + QStringLiteral(" ] || exit 0; sleep ") +
                           QString::number(interval) + QStringLiteral("; i=$((i+1)); done; exec \"$0\"");
    return {QStringLiteral("-c"), script, program, QString::number(pid)};
}

Cible &Cible::shared()
{
    // Never deleted, so the receiver of the menu items' connections outlives every menu.
    static Cible *const instance = new Cible;
    return *instance;
}

// Qt flips a checkable item's mark before it emits triggered, so clicking the current language
// would clear its mark. The mark is therefore set again from what the settings hold afterwards.
void Cible::choisir(QSettings &settings, QAction *item, const std::function<void()> &relaunch)
{
    const QVariant data = item->data();
    const std::optional<QString> code =
        data.typeId() == QMetaType::QString ? std::optional<QString>(data.toString()) : std::nullopt;
    Langue::choisir(settings, code, relaunch);
    // Still running: the choice stands, and so does its check mark.
    item->setChecked(choisie(settings) == code);
}

} // namespace Langue
