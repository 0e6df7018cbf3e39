/*
 * Builds the application's commands as shared QAction objects and wires them to what they do.
 * Small helpers translate the words, create the actions and decorate them inside the constructor's
 * initialisers. Wiring then comes in separate steps: bindPreferences() ties the switches to the
 * settings in both directions, route() sends triggers to Commands, and addShortcutsTo() makes the
 * keys work in a window. The tool bar gets the same pointers, so a change of text, check or
 * tooltip made here reaches it too.
 */
#include "App/Actions.h"

#include "App/Commands.h"
#include "Model/Preferences.h"
#include "Support/Langue.h"

#include <QAction>
#include <QWidget>

namespace {

// The key is the French text itself, with accents and emoji, hence the decoding as UTF-8.
QString t(const char *key)
{
    return Langue::texte(QString::fromUtf8(key));
}

// An action with its words and its shortcut, live in the whole application once added to the
// window.
QAction *make(QObject *parent, const QString &title, const char *shortcut = "")
{
    // The title comes already translated, unlike the key that withTip() and edit() take. The
    // parent owns the action, and addShortcutsTo() later finds it as a direct child.
    auto *action = new QAction(title, parent);
    const QKeySequence keys(QString::fromLatin1(shortcut));
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

// Must come before bind(): an action that is not checkable emits no toggled signal, so the
// preference would never be written.
QAction *checkable(QAction *action)
{
    action->setCheckable(true);
    return action;
}

QAction *withTip(QAction *action, const char *key)
{
    action->setToolTip(t(key));
    return action;
}

// The "Édition" items act where the keyboard is: a text field of the window, else the sheet.
QAction *edit(QObject *parent, const char *key, const char *shortcut)
{
    QAction *action = make(parent, t(key), shortcut);
    // Replaces the application-wide context that make() has just set.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

void bind(QAction *action, Preferences &prefs, Preferences::Switch which, void (Preferences::*changed)(bool))
{
    // Set before the connections below, so taking the stored value writes nothing back.
    action->setChecked(prefs.value(which));
    QObject::connect(&prefs, changed, action, &QAction::setChecked);
    // A click goes toggled, set, changed, setChecked, and ends there because setChecked emits
    // nothing when the state is the same. A change from the preferences enters at setChecked, and
    // the comparison skips writing a value already held. With prefs as the context object, the
    // connection ends before the captured reference could dangle.
    QObject::connect(action, &QAction::toggled, &prefs, [&prefs, which](bool on) {
        if (prefs.value(which) != on)
            prefs.set(which, on);
    });
}

QString wandTip(bool on)
{
    return on ? t("Baguette magique activée : chaque image copiée (clic droit → Copier l'image) arrive sur la feuille")
              : t("Baguette magique : découper automatiquement chaque image que tu copies");
}

} // namespace

// Members are initialised in the header's order, not in this list's. shareFromStatus reads the
// text of shareList, so shareList has to stay declared before it.
Actions::Actions(QObject *parent)
    : QObject(parent)
    , about(make(this, t("À propos de %@").replace(QStringLiteral("%@"), QStringLiteral("Hollyquill"))))
    , checkForUpdates(make(this, t("Rechercher les mises à jour…")))
    , hide(withTip(make(this, t("Masquer"), "Ctrl+H"), "Ranger la feuille (elle reste dans la barre des menus 🎁)"))
    , hideOthers(make(this, t("Masquer les autres"), "Ctrl+Alt+H"))
    , showAll(make(this, t("Tout afficher")))
    , quit(make(this, t("Quitter"), "Ctrl+Q"))
    , newList(make(this, t("Nouvelle liste…"), "Ctrl+N"))
    , openImages(make(this, t("Ajouter une image…"), "Ctrl+O"))
    , chooseImage(make(this, t("Choisir une image…")))
    , pasteImage(make(this, t("Coller une image"), "Ctrl+Shift+V"))
    , shareList(withTip(make(this, t("Envoyer ma liste…"), "Ctrl+E"), "Envoyer ma liste (Messages, Mail, AirDrop…)"))
    , shareFromStatus(make(this, shareList->text()))
    , savePNG(make(this, t("Enregistrer en image (PNG)…"), "Ctrl+S"))
    , savePDF(make(this, t("Enregistrer en PDF…"), "Ctrl+Shift+S"))
    , copyListImage(make(this, t("Copier l'image de la liste"), "Ctrl+Shift+C"))
    , printList(make(this, t("Imprimer…"), "Ctrl+P"))
    , cloud(checkable(make(this, t("Synchroniser avec iCloud Drive"))))
    , restoreBackup(make(this, t("Restaurer une sauvegarde…")))
    , showHide(make(this, t("Ranger ma liste"), "Ctrl+W"))
    , undo(edit(this, "Annuler##undo", "Ctrl+Z"))
    , redo(edit(this, "Rétablir", "Ctrl+Shift+Z"))
    , cut(edit(this, "Couper", "Ctrl+X"))
    , copy(edit(this, "Copier", "Ctrl+C"))
    , paste(edit(this, "Coller", "Ctrl+V"))
    , selectAll(edit(this, "Tout sélectionner", "Ctrl+A"))
    , snow(checkable(make(this, t("Neige qui tombe"))))
    , sounds(checkable(make(this, t("Bruitages"))))
    , pinned(withTip(checkable(make(this, t("Toujours au premier plan"), "Ctrl+Alt+T")),
                     "Garder la feuille au-dessus des autres fenêtres"))
    , magic(checkable(make(this, t("Baguette magique (copier = découper)"), "Ctrl+Alt+M")))
    , tutorial(make(this, t("Comment ça marche ?"), "Ctrl+?"))
{
    // No counterpart here: present, never enabled.
    hideOthers->setEnabled(false);
    showAll->setEnabled(false);
    // Ctrl+V on the sheet belongs to the key monitor, which takes it before any shortcut; the
    // "Coller" item shows it and acts when chosen in its menu.
    paste->setShortcutContext(Qt::WidgetShortcut);
    // Words for the off state, until bindPreferences() reads the real one.
    magic->setToolTip(wandTip(false));
}

void Actions::bindPreferences(Preferences &preferences)
{
    bind(snow, preferences, Preferences::Switch::snow, &Preferences::snowChanged);
    bind(sounds, preferences, Preferences::Switch::sounds, &Preferences::soundsChanged);
    bind(pinned, preferences, Preferences::Switch::pinned, &Preferences::pinnedChanged);
    bind(magic, preferences, Preferences::Switch::magicClipboard, &Preferences::magicClipboardChanged);
    // bind() has already set the check mark, before the connection below exists, so the first
    // tooltip has to be set by hand.
    magic->setToolTip(wandTip(magic->isChecked()));
    connect(magic, &QAction::toggled, magic, [this](bool on) { magic->setToolTip(wandTip(on)); });
}

// Not every action appears here. The snow, sounds and pinned switches act through their
// preferences alone, the Édition items are attached to the EditRouter by Application, and
// hideOthers and showAll stay disabled.
void Actions::route(Commands &commands)
{
    // The connections end with this object, not with the commands, which therefore have to live as
    // long as an action can be triggered.
    Commands *c = &commands;
    // Qt lets a slot take fewer arguments than its signal, so a call may leave out the checked
    // state or, like the wand's, receive it.
    const auto run = [this](QAction *action, auto call) { connect(action, &QAction::triggered, this, call); };
    run(about, [c] { c->showAbout(); });
    run(checkForUpdates, [c] { c->checkForUpdates(); });
    run(hide, [c] { c->hideSheet(); });
    run(quit, [c] { c->quit(); });
    run(newList, [c] { c->newList(); });
    run(openImages, [c] { c->openImages(); });
    run(chooseImage, [c] { c->openImages(); });
    run(pasteImage, [c] { c->pasteImage(); });
    run(shareList, [c] { c->shareList(Commands::ShareFrom::mainMenu); });
    run(shareFromStatus, [c] { c->shareList(Commands::ShareFrom::statusMenu); });
    run(savePNG, [c] { c->savePNG(); });
    run(savePDF, [c] { c->savePDF(); });
    run(copyListImage, [c] { c->copyListImage(); });
    run(printList, [c] { c->printList(); });
    // The check mark shows what the storage has after the attempt, so a failed switch keeps it.
    run(cloud, [this, c] { cloud->setChecked(c->toggleICloud()); });
    run(restoreBackup, [c] { c->restoreBackup(); });
    run(showHide, [c] { c->toggleSheet(); });
    // triggered comes from a click or a shortcut, not from setChecked, so a change made through
    // the preferences does not run this. toggled is emitted first: once bindPreferences() has run,
    // the preference already holds the new value here.
    run(magic, [c](bool on) { c->wandSwitched(on, Commands::WandSwitch::menu); });
    run(tutorial, [c] { c->showTutorial(); });
}

void Actions::setSheetShown(bool shown)
{
    showHide->setText(t(shown ? "Ranger ma liste" : "Sortir ma liste"));
}

void Actions::setTrayShown(bool shown)
{
    hide->setToolTip(t(shown ? "Ranger la feuille (elle reste dans la barre des menus 🎁)"
                             : "Ranger la feuille (elle reste dans la barre des tâches 🎁)"));
}

SheetActions Actions::forToolbar(Commands &commands)
{
    Commands *c = &commands;
    SheetActions a;
    a.paste = pasteImage;
    a.openImages = openImages;
    a.savePNG = savePNG;
    a.savePDF = savePDF;
    a.copyImage = copyListImage;
    a.printList = printList;
    a.hide = hide;
    a.newList = newList;
    a.pinned = pinned;
    a.magic = magic;
    a.share = shareList;
    // A triggered signal carries no position, so the button passes its anchor through this
    // function instead of triggering shareList.
    a.shareFrom = [c](std::optional<QRect> anchor) { c->share(anchor); };
    a.flipWand = [c] { c->flipWand(Commands::WandSwitch::toolbar); };
    return a;
}

void Actions::addShortcutsTo(QWidget *window) const
{
    // A shortcut works only once its action sits on a widget. Actions without keys, such as
    // chooseImage, are left out. paste is left out as well: on the window, its widget-only
    // shortcut would become live whenever the window itself has the focus.
    for (QAction *action : findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (!action->shortcut().isEmpty() && action != paste)
            window->addAction(action);
    }
}
