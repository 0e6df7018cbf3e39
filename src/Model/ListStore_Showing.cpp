// ListStore: a list is shown once its pictures are read on the workers, whether it is opened from the
// library, changed elsewhere, found in the folder just moved to, or given its pictures back by a backup.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"

#include <QSet>
#include <QStringList>

void ListStore::readAhead(const WishList &list, Ahead ahead, std::function<bool()> wanted, std::function<void()> show,
                          const QSet<QString> &retrying)
{
    QStringList names;
    PictureReading::Readers readers;
    for (const WishItem &item : list.items) {
        const QString &name = item.imageFile;
        const bool wantedHere = ahead == Ahead::showing ? !images().missing().contains(name) : retrying.contains(name);
        if (names.contains(name) || images().contains(name) || !wantedHere)
            continue;
        names.append(name);
        readers.push_back(images().imageReader(item));
    }
    QPointer<ListStore> self(this);
    PictureReading::read(
        m_readPictures, std::move(readers), this, [self](int by) { if (self) self->changeBusyCount(by); },
        PictureReading::ReadThen([self, names, list, ahead, wanted = std::move(wanted), show = std::move(show)](
                                     const QList<QImage> &pictures, const std::function<void()> &finished) {
            if (!self)
                return;
            // A picture that cannot be read is left to the views, which find it missing as before.
            for (qsizetype i = 0; i < names.size() && i < pictures.size(); ++i) {
                if (!pictures.at(i).isNull())
                    self->images().insertRead(names.at(i), pictures.at(i));
            }
            if (ahead == Ahead::redrawing || !self->m_prepareSwitch || !wanted()) {
                show();
                finished();
                return;
            }
            // What shows the list gets ready for it first; the bubble stays meanwhile.
            self->m_prepareSwitch(list, [self, show, finished] {
                if (self)
                    show();
                finished();
            });
        }));
}

void ListStore::redrawWithPictures(const QSet<QString> &failed)
{
    QPointer<ListStore> self(this);
    readAhead(
        m_list, Ahead::redrawing, [] { return true; },
        [self] {
            if (self)
                emit self->imagesChanged();
        },
        failed);
}
