/*
 * Keeps the pictures being imported, each under its own key, and turns one into a gift when its
 * cut-out is ready. The entries are guarded by m_lock, because addKept may run on another thread
 * while the GUI thread is stuck; lookups therefore return copies, and no reference into the map
 * gets out. setDecoded replaces an entry's encoded source with the decoded image, and inHand takes
 * whichever of the two is there.
 */
#include "Model/PicturesUnderWay.h"

#include "Import/PictureDecoder.h"
#include "Model/ListCoding.h"
#include "Model/RandomSource.h"
#include "Support/SeededRandom.h"
#include "Support/TextRules.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {

// The draws of a gift placed away from the store (whose random source belongs to the GUI thread): its
// own, from its id.
class GiftDraws final : public RandomSource {
public:
    // Seeded from the gift's id alone, so the same gift gets the same draws each time.
    explicit GiftDraws(const QUuid &gift) : m_random(qHash(gift)) {}
    double uniform(double lo, double hi) override { return std::min(hi, m_random.uniform(lo, hi)); }
    // Scales a draw down to a whole number: 0.6 with count 4 gives 2. The cap keeps a draw of 1 at
    // count - 1, and count has to be at least 1, as 0 would give -1.
    int below(int count) override { return std::min(count - 1, int(m_random.unit() * count)); }

private:
    SeededRandom m_random;
};

} // namespace

QImage PicturesUnderWay::inHand(const Picture &picture)
{
    if (!picture.decoded.isNull())
        return picture.decoded;
    // As the import decodes pasted bytes: the first that decodes, when it is more than 2 pixels wide.
    for (const QByteArray &bytes : picture.pasted) {
        if (std::optional<QImage> image = PictureDecoder::decode(bytes))
            return image->width() > 2 ? *image : QImage();
    }
    // Reached only when no pasted candidate decoded.
    if (!picture.file.isEmpty())
        return PictureDecoder::decodeFile(picture.file).value_or(QImage());
    return {};
}

WishItem PicturesUnderWay::gift(const Picture &picture, const CutoutMaker::Prepared &prepared,
                                const Placement::NewGift &placement)
{
    const ImageIntake::Hints &hints = picture.hints;
    WishItem item;
    // The id travels with the picture, which lets addKept see that its gift is already on the
    // list.
    item.id = picture.giftID;
    item.imageFile = prepared.fileName;
    item.imageAspect = prepared.aspect;
    item.cutPolygon.reserve(prepared.polygon.size());
    for (const ScissorPath::Point &p : prepared.polygon)
        item.cutPolygon.push_back(Point{p.x, p.y});
    item.center = placement.center;
    item.width = placement.width;
    item.rotation = placement.rotation;
    item.tape = placement.tape;
    item.tapeAngle = placement.tapeAngle;
    item.tapeOffset = placement.tapeOffset;
    item.title = hints.title ? TextRules::cleanedGiftTitle(*hints.title) : QString();
    // Texts a list file could not hold: a price is cut, a link cut short would lead nowhere.
    item.price = hints.price.value_or(QString()).left(ListCoding::Limits::textLength);
    item.link = hints.link ? hints.link->toString(QUrl::FullyEncoded) : QString();
    if (item.link.size() > ListCoding::Limits::textLength)
        item.link.clear();
    // The moment the gift is made, not that of the paste or drop.
    item.addedAt = QDateTime::currentDateTimeUtc();
    return item;
}

QString PicturesUnderWay::nameOf(const Picture &picture)
{
    return picture.hints.title.value_or(QStringLiteral("(sans nom)"));
}

PicturesUnderWay::Key PicturesUnderWay::add(Picture picture)
{
    const std::lock_guard guard(m_lock);
    // Keys are not reused, so a late callback with the key of a removed picture finds nothing
    // instead of a newer one.
    const Key key = m_next++;
    m_pictures.emplace(key, std::move(picture));
    return key;
}

void PicturesUnderWay::setDecoded(Key key, const QImage &decoded, const ImageIntake::Hints &hints)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_pictures.find(key);
    // Removed meanwhile: the late result is dropped rather than put back.
    if (found == m_pictures.end())
        return;
    found->second.decoded = decoded;
    found->second.hints = hints;
    found->second.pasted.clear();
    found->second.file.clear();
}

std::optional<PicturesUnderWay::Picture> PicturesUnderWay::find(Key key) const
{
    const std::lock_guard guard(m_lock);
    const auto found = m_pictures.find(key);
    if (found == m_pictures.end())
        return std::nullopt;
    return found->second;
}

void PicturesUnderWay::remove(Key key)
{
    const std::lock_guard guard(m_lock);
    m_pictures.erase(key);
}

std::vector<PicturesUnderWay::Key> PicturesUnderWay::keys() const
{
    const std::lock_guard guard(m_lock);
    std::vector<Key> keys;
    keys.reserve(m_pictures.size());
    for (const auto &[key, picture] : m_pictures)
        keys.push_back(key);
    return keys;
}

bool PicturesUnderWay::empty() const
{
    const std::lock_guard guard(m_lock);
    return m_pictures.empty();
}

bool PicturesUnderWay::anyAtHand() const
{
    const std::lock_guard guard(m_lock);
    // A local picture counts from the start, one from afar only once decoded; finishAtQuit stops
    // waiting when none counts.
    return std::any_of(m_pictures.begin(), m_pictures.end(), [](const auto &entry) {
        return !entry.second.fromAfar || !entry.second.decoded.isNull();
    });
}

void PicturesUnderWay::addKept(WishList &list, const CutoutMaker::ImageSaver &saveImage,
                               const std::function<void(const QString &)> &note) const
{
    // Copied under the lock and worked on outside it, so that decoding and saving do not hold up
    // other threads.
    std::vector<Picture> pictures;
    {
        const std::lock_guard guard(m_lock);
        for (const auto &[key, picture] : m_pictures)
            pictures.push_back(picture);
    }
    for (const Picture &picture : pictures) {
        const QString name = nameOf(picture);
        const auto placed = [&picture](const WishItem &item) { return item.id == picture.giftID; };
        // Meant for another list, or placed before the GUI thread got stuck.
        if (picture.listID != list.id || std::any_of(list.items.begin(), list.items.end(), placed))
            continue;
        // Tested anew for each picture, as the list grows in this loop.
        if (list.items.size() >= ListCoding::Limits::sheetGifts) {
            note(QStringLiteral("image en cours non gardée, la feuille est pleine : ") + name);
            continue;
        }
        const QImage image = inHand(picture);
        // A picture with nothing in hand gets an empty Failure, so it ends in the branch that
        // journals it as lost.
        const CutoutMaker::Outcome outcome = image.isNull() ? CutoutMaker::Outcome(CutoutMaker::Failure{})
                                                            : CutoutMaker::cutRoughly(image, saveImage);
        if (const auto *prepared = std::get_if<CutoutMaker::Prepared>(&outcome)) {
            GiftDraws draws(picture.giftID);
            // list already holds the gifts added in earlier rounds, so placeGift is given those
            // too.
            list.items.push_back(
                gift(picture, *prepared, Placement::placeGift(list, prepared->aspect, picture.at, draws)));
            note(QStringLiteral("image en cours gardée sans découpage : ") + name);
        } else {
            note(QStringLiteral("image en cours perdue : ") + name);
        }
    }
}
