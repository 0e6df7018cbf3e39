#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QSettings;
class QTranslator;
class QWidget;

// Shown texts and the interface language. A text's key is the French text itself.
namespace Langue {

// The text to show for key: its translation, or the key cut before its first "##". Any thread.
QString texte(const QString &key);

// For texts that views show whole: the translation, or the key unchanged. Any thread.
QString texteEntier(const QString &key);

// A language the interface can be shown in.
struct Disponible {
    QString code; // as the string table is named: "fr", "pt_BR"
    QString nom;  // its name in itself, capitalised
    bool operator==(const Disponible &) const = default;
};

// The chosen language code ("AppleLanguages"), or none while the system's language is followed.
std::optional<QString> choisie(const QSettings &settings);

// The languages of the shipped string tables, sorted by name.
QList<Disponible> disponibles();

// The given codes named and sorted by name ("Base" left out).
QList<Disponible> disponibles(const QStringList &codes);

// Installs the string table of the chosen language, else of the system's, else the French one, and
// Qt's own table (qtbase) in the language of that table. When the system's locale names no language
// (C, POSIX), that table's language becomes the default locale, so that QLocale() formats dates and
// numbers the way the interface speaks. Returns the installed translator (owned by the application,
// and owning Qt's table) or nullptr.
QTranslator *installerTraduction(const QSettings &settings);

// The "Langue" menu: "Langue du Mac", a separator, then one item per language, the choice checked;
// relaunch starts the application again once a new choice is stored.
QMenu *menu(QSettings &settings, std::function<void()> relaunch, QWidget *parent = nullptr);

// Stores the choice (none: follow the system) and relaunches when it changed.
void choisir(QSettings &settings, const std::optional<QString> &code, const std::function<void()> &relaunch);

// Stores the choice; true when it changed.
bool enregistrer(QSettings &settings, const std::optional<QString> &code);

// The arguments of /bin/sh that start program once process pid has ended; given up, nothing is
// started, when pid still runs after the given number of checks.
QStringList argumentsDeRelance(const QString &program, qint64 pid, int checks = 150, double interval = 0.2);

// Target of the language menu's items.
class Cible final : public QObject {
    Q_OBJECT

public:
    static Cible &shared();

    // The item's data is the language code; no data follows the system.
    void choisir(QSettings &settings, QAction *item, const std::function<void()> &relaunch);

private:
    Cible() = default;
};

} // namespace Langue
