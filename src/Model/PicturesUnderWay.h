#pragma once

#include "Import/CutoutMaker.h"
#include "Import/ImageIntake.h"
#include "Model/Placement.h"
#include "Model/Point.h"
#include "Model/WishList.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The pictures the import holds between taking them and placing their gifts, with enough of each to
// make it a gift without its cut-out: for the quit, which cannot wait for ever, and for a forced end,
// whose thread reads them while the GUI thread is stuck. Any thread.
class PicturesUnderWay final {
public:
    using Key = quint64;

    struct Picture {
        QUuid giftID = QUuid::createUuid(); // the id of the gift it becomes
        QUuid listID;                       // the list open when it came
        std::optional<Point> at;
        ImageIntake::Hints hints;
        QImage decoded;           // once there is one
        QList<QByteArray> pasted; // pasted bytes, before they are decoded
        QString file;             // a picture file, before it is read
        // Its first source is a web address or a file promised by a drag's source: nothing of it is in
        // hand until it is decoded.
        bool fromAfar = false;
    };

    // The picture itself: decoded here when it was not (on the calling thread); null when nothing of it
    // is in hand or it does not decode.
    static QImage inHand(const Picture &picture);
    // How the journal names it.
    static QString nameOf(const Picture &picture);
    // The gift a cut-out picture becomes at that placement.
    static WishItem gift(const Picture &picture, const CutoutMaker::Prepared &prepared,
                         const Placement::NewGift &placement);

    Key add(Picture picture);
    void setDecoded(Key key, const QImage &decoded, const ImageIntake::Hints &hints);
    std::optional<Picture> find(Key key) const;
    void remove(Key key);
    std::vector<Key> keys() const;
    bool empty() const;
    // Whether one of them is in hand or on its way from this machine (decoded or cut on workers): the
    // quit waits for those, never for the network.
    bool anyAtHand() const;

    // For a forced end: list with a gift for each picture under way for it that is not on it yet, cut as
    // the rough rectangle into saveImage and placed among its pieces; what cannot be kept is journaled.
    void addKept(WishList &list, const CutoutMaker::ImageSaver &saveImage,
                 const std::function<void(const QString &)> &note) const;

private:
    mutable std::mutex m_lock;
    std::map<Key, Picture> m_pictures;
    Key m_next = 1;
};
