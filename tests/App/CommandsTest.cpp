/*
 * Checks keyboard rules, menu commands and update announcements without the real application
 * around them. Key decisions are first tested as a plain table, then through a window with a text
 * field. The commands run against a fake host that records what they ask for, over a real store
 * whose delayed work moves only when the test advances the scheduler. The updater tests cover when
 * a controller is created and which signed feed entries it accepts, using keys made on the spot.
 */
#include "App/Commands.h"
#include "App/KeyMonitor.h"
#include "App/Updater.h"

#include "../Model/ListStoreFixture.h"
#include "Model/Preferences.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using Kind = KeyMonitor::Decision::Kind;

TEST(KeyMonitorRules, DecisionTable)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // A row gives the key, its modifiers, whether something is selected, and the decision; {}
    // means the key is left alone. An arrow moves by 2, or by 12 with Shift, and y grows
    // downwards, so Up is {0, -2}. Paste needs no selection, and the keypad flag doesn't spoil it.
    // Escape and the two delete keys accept modifiers that stop an arrow.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool selection;
        KeyMonitor::Decision expected;
    } rows[] = {
        {Qt::Key_V, Qt::ControlModifier, false, {Kind::paste, {0, 0}}},
        {Qt::Key_V, Qt::ControlModifier | Qt::KeypadModifier, true, {Kind::paste, {0, 0}}},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, true, {}},
        {Qt::Key_V, none, true, {}},
        {Qt::Key_Right, Qt::ShiftModifier, true, {Kind::nudge, {12, 0}}},
        {Qt::Key_Right, none, true, {Kind::nudge, {2, 0}}},
        {Qt::Key_Left, none, true, {Kind::nudge, {-2, 0}}},
        {Qt::Key_Up, none, true, {Kind::nudge, {0, -2}}},
        {Qt::Key_Down, Qt::ShiftModifier, true, {Kind::nudge, {0, 12}}},
        {Qt::Key_Right, Qt::AltModifier, true, {}},
        {Qt::Key_Right, Qt::ControlModifier, true, {}},
        {Qt::Key_Right, Qt::MetaModifier, true, {}},
        {Qt::Key_Right, none, false, {}},
        {Qt::Key_Escape, none, true, {Kind::deselect, {0, 0}}},
        {Qt::Key_Escape, Qt::ControlModifier, true, {Kind::deselect, {0, 0}}},
        {Qt::Key_Escape, none, false, {}},
        {Qt::Key_Backspace, none, true, {Kind::remove, {0, 0}}},
        {Qt::Key_Delete, Qt::ShiftModifier, true, {Kind::remove, {0, 0}}},
        {Qt::Key_Delete, Qt::ControlModifier, true, {Kind::remove, {0, 0}}},
        {Qt::Key_Delete, none, false, {}},
        {Qt::Key_A, none, true, {}},
    };
    for (const auto &row : rows) {
        const auto got = KeyMonitor::decide(row.key, row.modifiers, row.selection);
        // The key and modifiers are printed because all rows share this one line, which alone
        // wouldn't tell which failed.
        EXPECT_TRUE(got == row.expected) << "key " << row.key << " modifiers " << int(row.modifiers);
    }
}

// A store with one selected gift, a bare window with a text field, and a host that turns each
// request into a counter or a stored value. Tests set the answers, such as the chosen files, and
// read back what the commands did.
struct Shell : StoreFixture {
    QWidget window{nullptr, Qt::FramelessWindowHint};
    QLineEdit *field = nullptr;
    // Declared before the preferences, which are built on it: members are initialised in this
    // order, and the file outlives its user.
    QSettings preferencesFile{folder.filePath("prefs.ini"), QSettings::IniFormat};
    Preferences prefs{preferencesFile};
    // The sheet's state as the host pretends it, independent of the test window above.
    bool visible = false;
    int shown = 0;
    int pastes = 0;
    QList<QUrl> chosen;
    QMimeData clipboardContent;
    std::vector<int> cutWidths; // the pictures handed to the cut-out, in order
    int coming = 0;             // pictures said to be coming: 1 each that may come, 100 each that is there
    // Stays -1 until the chooser opens, so "never opened" differs from "opened with nothing
    // announced".
    int comingAtChooser = -1;   // as the chooser opened
    std::optional<QRect> statusItem;
    std::vector<std::optional<QRect>> shares;

    void addImportParts(PictureImport::Parts &parts) override
    {
        // The callback is never called, so no cut-out comes back. Only the width is kept, which is
        // enough to tell the test pictures apart.
        parts.cutOut = [this](const QImage &picture, QObject *, std::function<void(const CutoutMaker::Outcome &)>) {
            cutWidths.push_back(picture.width());
        };
        parts.pictureComing = [this](PictureImport::Coming c) { coming += c == PictureImport::Coming::soon ? 1 : 100; };
    }

    // The base set-up comes first because it provides the store. The list must be open before its
    // gift can be selected.
    void SetUp() override
    {
        StoreFixture::SetUp();
        WishList list = WishList::makeNew();
        list.items.push_back(ModelSamples::gift("00000000-0000-0000-0000-000000000001"));
        list.items.back().center = {300, 400};
        open(list);
        store->sheet().select(list.items.back().id);
        auto *layout = new QVBoxLayout(&window);
        // The window is the field's parent and deletes it, so the raw pointer needs no clean-up.
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.resize(300, 200);
    }

    // The commands' host over this fixture.
    struct Host final : CommandHost {
        // Refers back to the fixture that contains it, so what a test sets after construction is
        // seen by the next command.
        Shell &s;
        explicit Host(Shell &shell) : s(shell) {}
        ListStore &store() override { return *s.store; }
        ListKeeper &keeper() override { return *s.keeper; }
        PictureImport &pictures() override { return *s.pictures; }
        Storage &storage() override { return *s.storage; }
        Preferences &preferences() override { return s.prefs; }
        void showSheetIfHidden() override
        {
            // Counts only a change from hidden to visible, while showSheet() counts each call. A
            // command that shows an already visible sheet can thus be told apart.
            if (!s.visible) {
                s.visible = true;
                ++s.shown;
            }
        }
        void showSheet() override
        {
            s.visible = true;
            ++s.shown;
        }
        void hideSheet() override { s.visible = false; }
        void toggleSheet() override { s.visible = !s.visible; }
        QList<QUrl> chooseImages() override
        {
            // Noted before answering: it shows what had been announced at the moment the panel
            // opened.
            s.comingAtChooser = s.coming;
            return s.chosen;
        }
        std::optional<QString> chooseBackupDay(const QString &) override { return std::nullopt; }
        const QMimeData *clipboard() override { return &s.clipboardContent; }
        void savePNG() override {}
        void savePDF() override {}
        void copyImage() override {}
        void printList() override {}
        void share(std::optional<QRect> anchor) override { s.shares.push_back(anchor); }
        std::optional<QRect> statusItemAnchor() override { return s.statusItem; }
        void showTutorial() override {}
        void showAbout() override {}
        void checkForUpdates() override {}
        void quit() override {}
    };
    Host host{*this};

    // Reads the first item, not the selection itself, so the list must not be empty.
    Point selectedCentre() const { return StoreFixture::store->list().items.front().center; }
};

// Sends real key events, so it covers the monitor's place in event delivery as well as its rules,
// above all that a focused field keeps keys that would otherwise act on the gift.
TEST_F(Shell, SheetKeysNudgeDeleteAndLeaveTextFieldsAlone)
{
    KeyMonitor monitor(&window, *store, [this] { ++pastes; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The focus must leave the field, or the arrows below would move its cursor instead of the
    // gift.
    window.setFocus();
    field->clearFocus();

    QTest::keyClick(&window, Qt::Key_Right, Qt::ShiftModifier);
    // From (300, 400), Shift+Right adds 12 to x. The plain Up that follows takes 2 from y, giving
    // (312, 398), and Alt+Right changes nothing.
    EXPECT_EQ(selectedCentre(), (Point{312, 400}));
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(selectedCentre(), (Point{312, 398}));
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(selectedCentre(), (Point{312, 398}));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pastes, 1);

    // A focused text field keeps its keys.
    field->setFocus();
    QTest::keyClicks(field, "ab");
    // Puts the cursor between "a" and "b", so Backspace removes the "a" and leaves "b".
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "b");
    EXPECT_EQ(pastes, 1);
    // The gift is still selected at this point, so a Backspace that got through to the sheet would
    // have removed it.
    EXPECT_EQ(store->list().items.size(), 1u);

    field->clearFocus();
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(store->sheet().selection());
    // Escape has just cleared the selection, and without one Backspace decides nothing.
    store->sheet().select(store->list().items.front().id);
    QTest::keyClick(&window, Qt::Key_Backspace);
    // The gift leaves the list only after some scheduler time, so each try moves the fake clock on
    // by a second as well as running the event loop.
    EXPECT_TRUE(TestSupport::waitUntil([&] { scheduler->advance(std::chrono::milliseconds(1000)); return store->list().items.empty(); }, 2000));
}

// One store goes through all the steps in turn, so each starts from what the last one left: the
// emptied list, the title, then the sticker.
TEST_F(Shell, NewListPasteMagicAndCloudThroughFakes)
{
    Commands commands(host);
    // Only a title: a toast, the same list.
    const QUuid before = store->list().id;
    store->deleteSelection();
    // Lets the delayed removal finish. Until then the list would still hold a gift, and the title
    // wouldn't be alone.
    scheduler->advance(std::chrono::milliseconds(1000));
    store->setText(ListStore::ListText::title, "Ma liste");
    commands.newList();
    EXPECT_EQ(store->list().id, before);
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->text, Commands::freshSheetToast());
    // One sticker is enough for a new list.
    store->addSticker(StickerKind::star);
    commands.newList();
    EXPECT_NE(store->list().id, before);

    // Nothing or only text on the clipboard: the toast.
    clipboardContent.setText("bonjour");
    commands.pasteImage();
    EXPECT_EQ(store->toast()->text, Commands::emptyClipboardToast());

    // No cloud folder here: the switch fails and says so.
    EXPECT_FALSE(commands.toggleICloud());
    EXPECT_FALSE(storage->folders().isInCloud());

    // A cancelled panel does nothing else than getting the cut-out ready as it opens.
    visible = false;
    shown = 0;
    commands.openImages();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(cutWidths.empty());
    // Exactly 1 means one "soon" and no picture there yet, announced before the panel gave its
    // answer.
    EXPECT_EQ(comingAtChooser, 1);

    // Chosen files are cut out in the panel's order, on a shown sheet.
    for (const int width : {30, 10, 20}) {
        QImage picture(width, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = folder.filePath(QStringLiteral("choisie-%1.png").arg(width));
        ASSERT_TRUE(picture.save(path));
        chosen << QUrl::fromLocalFile(path);
    }
    commands.openImages();
    // Three files, but the sheet is shown once.
    EXPECT_EQ(shown, 1);
    // The pictures are taken up in scheduled steps, so the clock has to move before all three have
    // reached the cut-out.
    scheduler->advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(cutWidths, (std::vector<int>{30, 10, 20}));
}

TEST(UpdaterRules, ConfiguredOnlyWithAnHttpsFeedAndAKey)
{
    const auto map = [](QVariant feed, QVariant key) {
        QVariantMap m;
        // An invalid QVariant leaves the entry out altogether, so map({}, …) tests a missing feed,
        // not an empty one.
        if (feed.isValid())
            m.insert(Updater::feedKey, feed);
        if (key.isValid())
            m.insert(Updater::publicKeyKey, key);
        return m;
    };
    EXPECT_TRUE(Updater::isConfigured(map(QString("https://example.org/feed.json"), QString("k"))));
    EXPECT_FALSE(Updater::isConfigured(map(QString("HTTPS://example.org/feed.json"), QString("k"))));
    EXPECT_FALSE(Updater::isConfigured(map(QString("http://example.org/feed.json"), QString("k"))));
    EXPECT_FALSE(Updater::isConfigured(map(QString("https://example.org/feed.json"), QString(""))));
    EXPECT_FALSE(Updater::isConfigured(map(QString("https://example.org/feed.json"), 42)));
    EXPECT_FALSE(Updater::isConfigured(map({}, QString("k"))));
    EXPECT_FALSE(Updater::isConfigured(Updater::bundleSettings())); // the default build

    struct Fake final : UpdateController {
        // Points to a counter in the test, because the updater owns the controller and the test
        // can't reach it.
        int *checks;
        explicit Fake(int *c) : checks(c) {}
        void checkForUpdates() override { ++*checks; }
    };
    const QVariantMap configured = map(QString("https://example.org/feed.json"), QString("k"));
    // Each tuple holds scratch, demo, and the expected number of controllers. Only the case with
    // both false makes one.
    for (const auto &[scratch, demo, made] : {std::tuple{false, false, 1}, {true, false, 0}, {false, true, 0}}) {
        int created = 0, checks = 0;
        std::vector<QString> lines;
        Updater updater(configured, scratch, demo,
                        [&] { ++created; return std::make_unique<Fake>(&checks); },
                        [&](const QString &line) { lines.push_back(line); });
        updater.start();
        // A second start must not create another controller or log another line: the counts below
        // stay at 1.
        updater.start();
        updater.checkNow();
        EXPECT_EQ(created, made);
        EXPECT_EQ(int(lines.size()), made);
        // With no controller made, checkNow() has to be harmless, so the count stays 0 in the
        // other two cases.
        EXPECT_EQ(checks, made);
    }
}

} // namespace

#include "App/FeedUpdateController.h"

#include <openssl/evp.h>

namespace {

// A fresh Ed25519 key: signs entries as the release feed does.
struct FeedKey {
    // Owned by this object and freed in its destructor, so pass a FeedKey by reference, as the
    // tests do, and not by value.
    EVP_PKEY *key = nullptr;
    FeedKey()
    {
        // The context is needed only to generate the key, which is allocated by the keygen call
        // because the pointer starts out null.
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
    }
    ~FeedKey() { EVP_PKEY_free(key); }
    QByteArray publicKey() const
    {
        unsigned char raw[32];
        // Goes in as the room available and comes back as the bytes written; a raw Ed25519 public
        // key takes 32.
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &size);
        return QByteArray(reinterpret_cast<const char *>(raw), int(size)).toBase64();
    }
    QByteArray sign(const QByteArray &message) const
    {
        unsigned char signature[64];
        size_t size = sizeof signature;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // Ed25519 hashes the message itself, so no digest is named here, and OpenSSL signs in a
        // single call instead of in pieces.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), int(size));
    }
    // Builds a feed entry. With signedVersion given, the signature covers that version while the
    // entry announces another, as if the entry had been altered after signing.
    QByteArray entry(const QString &version, const QString &page, const QString &signedVersion = {}) const
    {
        const QString v = signedVersion.isEmpty() ? version : signedVersion;
        const QByteArray signature = sign((v + "\n" + page).toUtf8()).toBase64();
        return QStringLiteral(R"({"version": "%1", "page": "%2", "signature": "%3"})")
            .arg(version, page, QString::fromLatin1(signature))
            .toUtf8();
    }
};

TEST(UpdaterRules, AFeedEntryAnnouncesOnlyANewerSignedVersionWithAnHttpsPage)
{
    const QVersionNumber current(0, 1, 0);
    const FeedKey key, other;
    // The second argument is the key used for checking, which may differ from the one that signed.
    const auto newer = [&](const QByteArray &entry, const FeedKey &by) {
        return FeedUpdateController::newerRelease(entry, current, by.publicKey());
    };
    const auto release = newer(key.entry("0.2.0", "https://example.org/releases/0.2.0"), key);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, QVersionNumber(0, 2, 0));
    EXPECT_FALSE(newer(key.entry("0.2.0", "https://example.org/r"), other)) << "another key";
    EXPECT_FALSE(newer(key.entry("9.0.0", "https://example.org/r", "0.2.0"), key)) << "a changed version";
    EXPECT_FALSE(newer(R"({"version": "0.2.0", "page": "https://example.org/r"})", key)) << "no signature";
    // Signed correctly, so the version alone decides: equal to 0.1.0 isn't newer, and 0.0.9 on the
    // next line is older.
    EXPECT_FALSE(newer(key.entry("0.1.0", "https://example.org/r"), key));
    EXPECT_FALSE(newer(key.entry("0.0.9", "https://example.org/r"), key));
    EXPECT_FALSE(newer(key.entry("0.2.0", "http://example.org/r"), key));
    // The signature is valid for this page too: a good signature doesn't excuse a scheme other
    // than https.
    EXPECT_FALSE(newer(key.entry("0.2.0", "javascript:alert(1)"), key));
    EXPECT_FALSE(newer(key.entry("", "https://example.org/r"), key));
    EXPECT_FALSE(newer("not json", key));
    // The signature has the 64 bytes of an Ed25519 one, so its length alone doesn't explain the
    // refusal.
    EXPECT_FALSE(FeedUpdateController::verify("m", QByteArray(64, 'x'), "bm90IGEga2V5"));
}

} // namespace
