/*
 * Puts a sheet tool bar into the window that WindowFixture builds and feeds it actions that note
 * their name in one shared list. A test calls buildWithToolbar() first, then finds tools by symbol
 * and reads from the list what they ran.
 */
#pragma once

// The real tool bar in the real window content, its actions recorded by name.
#include "WindowFixture.h"

#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QAction>
#include <QStringList>

struct ToolbarWindowFixture : WindowFixture {
    SheetToolbar *bar = nullptr;
    QStringList ran; // the actions the tools ran, in order
    QObject owner;   // the recording actions

    void buildWithToolbar()
    {
        build();
        // The pointer to name is captured, not its text; the callers pass string literals, which
        // last as long as the program.
        const auto record = [this](const char *name) {
            auto *action = new QAction(&owner);
            QObject::connect(action, &QAction::triggered, [this, name] { ran << QString::fromLatin1(name); });
            return action;
        };
        SheetActions actions;
        actions.paste = record("paste");
        actions.openImages = record("openImages");
        // A callback instead of a QAction; its rectangle is dropped and just the name is noted.
        actions.shareFrom = [this](std::optional<QRect>) { ran << QStringLiteral("share"); };
        actions.savePNG = record("savePNG");
        actions.savePDF = record("savePDF");
        actions.savePNG->setText(QStringLiteral("Enregistrer en image (PNG)…")); // the shell's words
        actions.savePDF->setText(QStringLiteral("Enregistrer en PDF…"));
        actions.copyImage = record("copyImage");
        actions.printList = record("printList");
        actions.hide = record("hide");
        actions.hide->setToolTip(QStringLiteral("Ranger la feuille (elle reste dans la barre des menus 🎁)"));
        actions.newList = record("newList");
        bar = new SheetToolbar(*context, actions, {});
        view->setToolbar(bar);
        clock.advance(2);
    }

    // bar is null until buildWithToolbar() has run.
    ToolItem *tool(const char *symbol) const { return bar->tool(QString::fromLatin1(symbol)); }
};
