// The share: the PNG in the private share folder, then the chooser of the desktop's services and ours.
#include "Export/Exporter.h"

#include "Export/PageFiles.h"
#include "Export/ShareText.h"
#include "Model/ListStore.h"
#include "Platform/DesktopServices.h"
#include "Platform/FileSystem.h"
#include "Support/FutureHandOff.h"
#include "Support/Langue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

#include <utility>

// Wraps an entry's action so that it follows the picture's state at the moment of the click, not
// at the moment the entry was built. The shared pointer keeps the state alive for as long as the
// entry or the work needs it.
std::function<void()> Exporter::afterPicture(const std::shared_ptr<SharePicture> &picture,
                                             std::function<void()> action)
{
    return [self = QPointer<Exporter>(this), picture, action = std::move(action)] {
        switch (picture->state) {
        case SharePicture::State::ready:
            action();
            break;
        case SharePicture::State::making:
            // Only the first waiting action raises the busy count: two clicks while the picture is
            // being made give two waiting actions but one increment, which sharePictureDone takes
            // back once.
            if (picture->waiting.empty() && self)
                self->parts_.store->changeBusyCount(1);
            picture->waiting.push_back(action);
            break;
        case SharePicture::State::failed:
            break;
        }
    };
}

// Built before the file exists, so each action that uses it goes through afterPicture.
std::vector<ShareEntry> Exporter::desktopEntries(const QString &file, const QString &text,
                                                 const std::shared_ptr<SharePicture> &picture)
{
    std::vector<ShareEntry> entries;
    std::shared_ptr<DesktopServices> desktop = parts_.desktop;
    if (desktop->canCompose()) {
        entries.push_back({Langue::texte(QStringLiteral("E-mail…")), QStringLiteral("mail-message-new"),
                           afterPicture(picture, [desktop, text, file] { desktop->compose(text, file); })});
    }
    // The guarded pointer serves only the failure report; the opening itself needs just desktop
    // and file.
    entries.push_back({Langue::texte(QStringLiteral("Ouvrir l'image")), QStringLiteral("image-x-generic"),
                       afterPicture(picture, [self = QPointer<Exporter>(this), desktop, file] {
                           if (desktop->open(file) || !self)
                               return;
                           self->note(QStringLiteral("partage : image impossible à ouvrir : ") + file);
                           self->parts_.store->showToast(
                               Langue::texte(QStringLiteral("Je n'arrive pas à ouvrir l'image 😕")));
                       })});
    return entries;
}

std::vector<ShareEntry> Exporter::extraEntries()
{
    const QPointer<Exporter> self(this);
    // Unlike the desktop entries, these don't wait for the shared picture: each starts an export
    // of its own, and does nothing if the exporter is gone.
    auto call = [self](void (Exporter::*operation)()) {
        return [self, operation] {
            if (self)
                (self.data()->*operation)();
        };
    };
    return {
        {Langue::texte(QStringLiteral("Copier l'image")), QStringLiteral("edit-copy"), call(&Exporter::copyImage)},
        {Langue::texte(QStringLiteral("Enregistrer en PNG…")), QStringLiteral("image-x-generic"),
         call(&Exporter::savePNG)},
        {Langue::texte(QStringLiteral("Enregistrer en PDF…")), QStringLiteral("application-pdf"),
         call(&Exporter::savePDF)},
    };
}

void Exporter::share(const std::optional<QRect> &anchor, QWidget *window)
{
    note(QStringLiteral("partage : on fabrique l'image"));
    const std::optional<QString> folder = parts_.shareFolder();
    // Leaving here, before the counter and the delegate change, keeps the previous share current.
    if (!folder) {
        parts_.store->showToast(Langue::texte(QString::fromUtf8(unshared)));
        return;
    }
    // No straight apostrophe in the shared file's name: some mailers get it inside single quotes.
    const QString name = baseFileName().replace(QLatin1Char('\''), QChar(0x2019)) + QStringLiteral(".png");
    const QString file = QDir(*folder).filePath(name);
    const QString text = ShareText::make(parts_.store->list());
    // Numbers this share so that a late failure can tell whether a newer one has replaced it.
    const int share = ++shares_;
    auto picture = std::make_shared<SharePicture>();

    pickerDelegate_ = std::make_unique<SharePickerDelegate>(extraEntries(), parts_.journal);
    ShareRequest request;
    request.file = file;
    request.text = text;
    // The picture is still in the making state here, so an entry chosen early is queued and not
    // run on a missing file.
    request.entries = pickerDelegate_->entries(desktopEntries(file, text, picture));
    request.at = ShareAnchor::position(anchor, window);
    request.parent = window;
    request.delegate = pickerDelegate_.get();
    if (parts_.shareChooser->show(request))
        note(QStringLiteral("partage : menu affiché"));
    makeSharePicture(file, picture, share);
}

// On the worker, behind the exports asked before, while the chooser is up.
void Exporter::makeSharePicture(const QString &file, const std::shared_ptr<SharePicture> &picture, int share)
{
    // Called on the worker, but it only builds the delivery. The picture's state and waiting list
    // are touched on the GUI thread alone, which is why they need no lock.
    auto made = [this, picture, share](double seconds, const char *unmade) -> Delivery {
        return [this, picture, share, seconds, unmade] {
            note(QStringLiteral("partage : image prête (") + QString::number(seconds, 'f', 2) +
                 QStringLiteral(" s)"));
            sharePictureDone(*picture, share, unmade);
        };
    };
    // The renderer is taken now, before the work waits its turn, so later edits of the list don't
    // reach the picture. The second function handles work that throws: it must also settle the
    // picture, or the entries already chosen would stay queued with the busy count raised. The job
    // is quiet because the card is wanted only once an entry waits.
    inBackground(FutureHandOff::catching(
                     [render = renderer(), file, made]() -> Delivery {
                         QElapsedTimer clock;
                         clock.start();
                         const std::optional<QImage> image = render(shareScale);
                         const std::optional<QByteArray> data = image ? PageFiles::png(*image, shareScale)
                                                                      : std::nullopt;
                         const double seconds = double(clock.nsecsElapsed()) / 1e9;
                         if (!data)
                             return made(seconds, imageUnmade);
                         // A null message stands for success; a failed write gets a different
                         // toast from a failed render.
                         return made(seconds, FileSystem::writeAtomically(file, *data) ? nullptr : unshared);
                     },
                     [this, picture, share](const QString &reason) -> Delivery {
                         return [this, picture, share, reason] {
                             note(QStringLiteral("export : échec (") + reason + QLatin1Char(')'));
                             sharePictureDone(*picture, share, imageUnmade);
                         };
                     }),
                 imageUnmade, Busy::quiet);
}

void Exporter::sharePictureDone(SharePicture &picture, int share, const char *unmade)
{
    // A non-empty list is the sign that the busy count was raised, so this test must come before
    // the list is emptied.
    if (!picture.waiting.empty())
        parts_.store->changeBusyCount(-1);
    if (!unmade) {
        picture.state = SharePicture::State::ready;
        // The state is already ready and the list is emptied before the loop, so an entry
        // triggered by one of these actions runs at once and doesn't grow the list being walked.
        for (const std::function<void()> &action : std::exchange(picture.waiting, {}))
            action();
        return;
    }
    picture.state = SharePicture::State::failed;
    // The queued actions are dropped without running, as there is no picture to hand over.
    picture.waiting.clear();
    parts_.store->showToast(Langue::texte(QString::fromUtf8(unmade)));
    // If share 1 fails after share 2 was asked, 1 differs from 2: the failure is told, but the
    // newer chooser stays open.
    if (share == shares_)
        parts_.shareChooser->close();
}
