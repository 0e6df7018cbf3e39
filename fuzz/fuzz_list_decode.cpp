// Reads any bytes as a list; whatever reads must write, and read back equal with the same bytes.
#include "Model/ListCoding.h"
#include "Support/TextRules.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    WishList list;
    try {
        list = ListCoding::decode(bytes);
    } catch (const ListCoding::DecodeError &) {
        return 0;
    }
    // Everything the reader keeps is writable: no EncodeError may escape here.
    const QByteArray written = ListCoding::encode(list);
    const WishList again = ListCoding::decode(written);
    if (!(again == list))
        std::abort();
    if (ListCoding::encode(again) != written)
        std::abort();
    if (!(WishList::union_(list, list) == list))
        std::abort();
    if (WishList::mergedElements(list.items, list.items, list.items) != list.items)
        std::abort();

    for (const WishItem &item : list.items) {
        (void)TextRules::looksLikeWords(item.title);
        (void)TextRules::cleanedGiftTitle(item.title);
        (void)TextRules::isRightToLeft(item.price);
        (void)item.linkURL();
        (void)ListCoding::isSafePictureName(item.imageFile);
    }
    return 0;
}
