#include "StorageFixture.h"

#include <functional>

namespace {

using StorageJournal = StorageFixture;

} // namespace

// A file the storage writes on its own account cannot be written (a folder stands in its way):
// the work goes on and the journal says what was lost.
TEST_F(StorageJournal, WritesThatCannotBeMadeAreJournaled)
{
    const WishList list = listWith("liste");
    const QString quarantine =
        "liste-illisible-" + QString::number(clock->now().toSecsSinceEpoch()) + ".json";
    struct Case {
        const char *label;
        QString blocked; // in the local folder
        std::function<void(Storage &)> run;
        QString line;
    };
    const Case cases[] = {
        {"open-list record", "etat.json", [&](Storage &s) { s.record().set(list.id); },
         "liste ouverte non retenue : "},
        {"quarantine copy", quarantine,
         [&](Storage &s) {
             write(lists() + '/' + text(list.id) + ".json", "pas du json");
             EXPECT_FALSE(s.files().load(list.id));
         },
         "liste illisible non mise de côté : "},
        {"unused-picture record", "decoupages-inutilises.json",
         [&](Storage &s) {
             write(images() + "/U.png", png());
             s.sweep().collectGarbage({});
         },
         "relevé des découpages inutilisés impossible : "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        auto storage = make();
        write(local() + '/' + c.blocked + "/dedans", "x");
        const qsizetype before = journal().size();
        c.run(*storage);
        storage->files().flush();
        ASSERT_EQ(journal().size(), before + 1);
        EXPECT_TRUE(journal().last().startsWith(c.line)) << journal().last().toStdString();
        EXPECT_TRUE(QFileInfo(local() + '/' + c.blocked).isDir());
    }
}
