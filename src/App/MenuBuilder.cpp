#include "App/MenuBuilder.h"

#include "App/EditRouter.h"
#include "App/MenuRegistry.h"
#include "Support/Langue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QString t(const char *key)
{
    return Langue::texte(QString::fromUtf8(key));
}

// An item of a main menu, live in the whole application through the window.
QAction *item(QMenu *menu, QWidget *window, const QString &title, const std::function<void()> &run,
              const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(title);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (run)
        QObject::connect(action, &QAction::triggered, action, [run] { run(); });
    window->addAction(action);
    return action;
}

QAction *toggle(QAction *action, MenuRegistry &registry, const char *key)
{
    action->setCheckable(true);
    registry.registerToggle(action, QString::fromLatin1(key));
    return action;
}

void applicationMenu(QMenuBar *bar, QWidget *window, const MenuActions &a, const MenuBuilder::Options &options)
{
    QMenu *menu = bar->addMenu(QStringLiteral("Hollyquill"));
    item(menu, window, t("À propos de %@").replace(QStringLiteral("%@"), QStringLiteral("Hollyquill")), a.showAbout);
    if (options.updateConfigured)
        item(menu, window, t("Rechercher les mises à jour…"), a.checkForUpdates);
    menu->addSeparator();
    item(menu, window, t("Masquer"), a.hideSheet, QKeySequence(QStringLiteral("Ctrl+H")));
    // No counterpart here: present, never enabled.
    item(menu, window, t("Masquer les autres"), {}, QKeySequence(QStringLiteral("Ctrl+Alt+H")))->setEnabled(false);
    item(menu, window, t("Tout afficher"), {})->setEnabled(false);
    menu->addSeparator();
    item(menu, window, t("Quitter"), a.quit, QKeySequence(QStringLiteral("Ctrl+Q")));
}

void fileMenu(QMenuBar *bar, QWidget *window, const MenuActions &a, MenuRegistry &registry,
              const MenuBuilder::Options &options)
{
    QMenu *menu = bar->addMenu(t("Fichier"));
    item(menu, window, t("Nouvelle liste…"), a.newList, QKeySequence(QStringLiteral("Ctrl+N")));
    item(menu, window, t("Ajouter une image…"), a.openImages, QKeySequence(QStringLiteral("Ctrl+O")));
    item(menu, window, t("Coller une image"), a.pasteImage, QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    menu->addSeparator();
    const auto share = a.shareList;
    item(menu, window, t("Envoyer ma liste…"), [share] { if (share) share(false); },
         QKeySequence(QStringLiteral("Ctrl+E")));
    item(menu, window, t("Enregistrer en image (PNG)…"), a.savePNG, QKeySequence(QStringLiteral("Ctrl+S")));
    item(menu, window, t("Enregistrer en PDF…"), a.savePDF, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    item(menu, window, t("Copier l'image de la liste"), a.copyListImage, QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    menu->addSeparator();
    item(menu, window, t("Imprimer…"), a.printList, QKeySequence(QStringLiteral("Ctrl+P")));
    menu->addSeparator();
    toggle(item(menu, window, t("Synchroniser avec iCloud Drive"), a.toggleICloud), registry, "icloud")
        ->setVisible(!options.scratch);
    item(menu, window, t("Restaurer une sauvegarde…"), a.restoreBackup);
    menu->addSeparator();
    QAction *showHide = item(menu, window, t("Ranger ma liste"), a.toggleSheet, QKeySequence(QStringLiteral("Ctrl+W")));
    registry.addShowHide(showHide);
}

void editMenu(QMenuBar *bar, QWidget *window, EditRouter &edit)
{
    QMenu *menu = bar->addMenu(t("Édition"));
    const auto add = [&](const char *key, const char *shortcut, EditRouter::Command command) {
        QAction *action = menu->addAction(t(key));
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        edit.attach(action, command);
    };
    add("Annuler##undo", "Ctrl+Z", EditRouter::Command::undo);
    add("Rétablir", "Ctrl+Shift+Z", EditRouter::Command::redo);
    menu->addSeparator();
    add("Couper", "Ctrl+X", EditRouter::Command::cut);
    add("Copier", "Ctrl+C", EditRouter::Command::copy);
    add("Coller", "Ctrl+V", EditRouter::Command::paste);
    add("Tout sélectionner", "Ctrl+A", EditRouter::Command::selectAll);
    QObject::connect(menu, &QMenu::aboutToShow, &edit, &EditRouter::refresh);
}

void viewMenu(QMenuBar *bar, QWidget *window, const MenuActions &a, MenuRegistry &registry, QSettings &settings)
{
    QMenu *menu = bar->addMenu(t("Présentation"));
    toggle(item(menu, window, t("Neige qui tombe"), a.toggleSnow), registry, "snow");
    toggle(item(menu, window, t("Bruitages"), a.toggleSounds), registry, "sounds");
    toggle(item(menu, window, t("Toujours au premier plan"), a.togglePinned, QKeySequence(QStringLiteral("Ctrl+Alt+T"))),
           registry, "pinned");
    menu->addSeparator();
    toggle(item(menu, window, t("Baguette magique (copier = découper)"), a.toggleMagic,
                QKeySequence(QStringLiteral("Ctrl+Alt+M"))),
           registry, "magic");
    menu->addSeparator();
    QMenu *languages = Langue::menu(settings, menu);
    menu->addMenu(languages);
}

void helpMenu(QMenuBar *bar, QWidget *window, const MenuActions &a)
{
    QMenu *menu = bar->addMenu(t("Aide"));
    item(menu, window, t("Comment ça marche ?"), a.showTutorial, QKeySequence(QStringLiteral("Ctrl+?")));
}

} // namespace

namespace MenuBuilder {

QMenuBar *mainMenu(QWidget *window, const MenuActions &actions, MenuRegistry &registry, EditRouter &edit,
                   const Options &options)
{
    auto *bar = new QMenuBar(window);
    bar->setNativeMenuBar(true);
    applicationMenu(bar, window, actions, options);
    fileMenu(bar, window, actions, registry, options);
    editMenu(bar, window, edit);
    Q_ASSERT(options.settings);
    viewMenu(bar, window, actions, registry, *options.settings);
    helpMenu(bar, window, actions);
    if (!bar->isNativeMenuBar())
        bar->hide();

    QMenu *popup = popupOf(bar);
    auto *f10 = new QAction(window);
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    f10->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(f10, &QAction::triggered, popup, [popup, window] {
        popup->popup(window->mapToGlobal(window->rect().center()));
    });
    window->addAction(f10);
    return bar;
}

QMenu *popupOf(QMenuBar *bar)
{
    if (auto *existing = bar->findChild<QMenu *>(QStringLiteral("hollyquill-popup"), Qt::FindDirectChildrenOnly))
        return existing;
    auto *popup = new QMenu(bar);
    popup->setObjectName(QStringLiteral("hollyquill-popup"));
    for (QAction *top : bar->actions()) {
        if (top->menu())
            popup->addMenu(top->menu());
    }
    return popup;
}

QMenu *statusMenu(const MenuActions &a, MenuRegistry &registry, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [menu](const QString &title, const std::function<void()> &run) {
        QAction *action = menu->addAction(title);
        if (run)
            QObject::connect(action, &QAction::triggered, action, [run] { run(); });
        return action;
    };
    const auto checkable = [&registry](QAction *action, const char *key) {
        action->setCheckable(true);
        registry.registerToggle(action, QString::fromLatin1(key));
    };
    registry.addShowHide(add(t("Ranger ma liste"), a.toggleSheet));
    menu->addSeparator();
    add(t("Coller une image"), a.pasteImage);
    add(t("Choisir une image…"), a.openImages);
    checkable(add(t("Baguette magique (copier = découper)"), a.toggleMagic), "magic");
    menu->addSeparator();
    const auto share = a.shareList;
    add(t("Envoyer ma liste…"), [share] { if (share) share(true); });
    add(t("Enregistrer en image (PNG)…"), a.savePNG);
    add(t("Enregistrer en PDF…"), a.savePDF);
    add(t("Copier l'image de la liste"), a.copyListImage);
    add(t("Imprimer…"), a.printList);
    menu->addSeparator();
    checkable(add(t("Neige qui tombe"), a.toggleSnow), "snow");
    checkable(add(t("Bruitages"), a.toggleSounds), "sounds");
    checkable(add(t("Toujours au premier plan"), a.togglePinned), "pinned");
    menu->addSeparator();
    QAction *quit = add(t("Quitter"), a.quit);
    // Shown as a hint; the main menu's Ctrl+Q is the live one.
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setShortcutContext(Qt::WidgetShortcut);
    return menu;
}

} // namespace MenuBuilder
