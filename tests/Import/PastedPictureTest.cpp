// A pasted picture left undecoded by the request (its header only read), then decoded off the GUI
// thread while resolving: the same pictures are accepted and refused as when decoded at once.
#include "Import/PictureDecoder.h"
#include "IntakeTestSupport.h"
#include "TestSupport.h"

#include <QObject>

using namespace IntakeTest;
using ImageIntake::Option;
using ImageIntake::PastedPicture;

namespace {

const QString png = QStringLiteral("image/png");
// Not the registered image/jpeg spelling; the pictures offered under it are real JPEG data.
const QString jpg = QStringLiteral("image/jpg");
const QString html = QStringLiteral("text/html");

// A PNG cut in the middle of its picture data: the header reads, the picture does not.
QByteArray truncatedPNG()
{
    QImage image(64, 48, QImage::Format_RGB32);
    // The uneven colours compress poorly, so half the file still reaches into the picture data. A
    // flat colour would pack so small that the cut could fall elsewhere.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 97 + y * 31) & 255, (x * y * 13) & 255, (x ^ y) * 5 & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    bytes.truncate(bytes.size() / 2);
    return bytes;
}

// What resolving the request gives: the picture's size, or none.
std::optional<QSize> resolvedSize(const ImageIntake::Request &request)
{
    QObject context;
    // Kept apart from size because a picture that does not decode is delivered too, as an empty
    // result.
    bool delivered = false;
    std::optional<QSize> size;
    ImageIntake::resolve(request, &context,
                         [&](std::optional<ImageIntake::Result> result) {
                             delivered = true;
                             if (result)
                                 size = result->image.size();
                         },
                         {}, workers());
    // The callback writes to the locals above, so the function waits for it before returning.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return delivered; }));
    return size;
}

// When usable is false the request itself must be empty, and resolved is not looked at.
struct PastedCase {
    const char *name;
    Entries entries;
    ImageIntake::Options options;
    bool usable;                   // the request has a source
    std::optional<QSize> resolved; // what resolving gives
};

} // namespace

TEST(PastedPicture, DecodedWhenResolvedWithTheSameVerdicts)
{
    const QByteArray truncated = truncatedPNG();
    // What the header tells is settled by request(): with imagesOnly, a width of two pixels or
    // "not a png" alone gives no request. The truncated PNG has a good header, so it yields a
    // request and fails only on resolving. The longest side is bounded to 1400, so 2800 × 700 is
    // halved to 1400 × 350.
    const std::vector<PastedCase> cases{
        {"a JPEG", {{jpg, pictureBytes(40, 30, "JPEG")}}, {}, true, QSize(40, 30)},
        {"a large photo comes back bounded", {{png, pictureBytes(2800, 700)}}, {}, true, QSize(1400, 350)},
        {"two pixels wide is refused at once", {{png, pictureBytes(2, 10)}}, Option::imagesOnly, false, {}},
        {"three pixels wide is taken", {{png, pictureBytes(3, 10)}}, Option::imagesOnly, true, QSize(3, 10)},
        {"a type that is no picture gives way to the next",
         {{png, "not a png"}, {jpg, pictureBytes(12, 9, "JPEG")}},
         Option::imagesOnly,
         true,
         QSize(12, 9)},
        {"a body that does not decode gives way to the next type",
         {{png, truncated}, {jpg, pictureBytes(12, 9, "JPEG")}},
         {},
         true,
         QSize(12, 9)},
        {"a body that does not decode, alone: nothing found",
         {{png, truncated}},
         Option::imagesOnly,
         true,
         {}},
        {"nothing that reads as a picture", {{png, "not a png"}}, Option::imagesOnly, false, {}},
    };
    for (const PastedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = pasteboard(c.entries);
        const std::optional<ImageIntake::Request> request =
            ImageIntake::request(data.get(), c.options);
        ASSERT_EQ(request.has_value(), c.usable);
        if (!request)
            continue;
        // The truncated PNG followed by a JPEG also makes one source, so the change to the second
        // type happens while resolving.
        ASSERT_EQ(request->sources.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<PastedPicture>(request->sources[0])) << "decoded by the request";
        EXPECT_EQ(resolvedSize(*request), c.resolved);
    }
}

// Left undecoded unless the caller asks for it at once (off the GUI thread); the addresses follow it.
TEST(PastedPicture, UndecodedUnlessAskedTheAddressesFollowingIt)
{
    const auto data =
        pasteboard({{png, pictureBytes(20, 10)},
                    {html, "<img src=\"https://cdn.example/robot.jpg\" alt=\"Robot qui danse\">"}});
    const std::optional<ImageIntake::Request> request = ImageIntake::request(data.get(), {});
    ASSERT_TRUE(request);
    // The count is checked first because the lines below index both sources.
    ASSERT_EQ(request->sources.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PastedPicture>(request->sources[0])) << "decoded by the request";
    EXPECT_EQ(std::get<QUrl>(request->sources[1]), QUrl(QStringLiteral("https://cdn.example/robot.jpg")));
    // The title comes from the alt of the img tag, though the first source is the PNG.
    EXPECT_EQ(request->hints.title, QStringLiteral("Robot qui danse"));

    // The same pasteboard is read again; with decodeNow the first source holds a QImage instead of
    // a PastedPicture.
    const std::optional<ImageIntake::Request> now = ImageIntake::request(data.get(), Option::decodeNow);
    ASSERT_TRUE(now && !now->sources.empty());
    ASSERT_TRUE(std::holds_alternative<QImage>(now->sources[0]));
    EXPECT_EQ(std::get<QImage>(now->sources[0]).size(), QSize(20, 10));
}

TEST(PastedPicture, ProbeReadsTheHeaderOnly)
{
    // Half a file is enough here, and 64 × 48 is under the bound, so it is reported as it stands.
    EXPECT_EQ(PictureDecoder::probe(truncatedPNG()), QSize(64, 48));
    // The size given is the one after scaling: 4200 to 1400 is a third, and a third of 100 rounds
    // to 33.
    EXPECT_EQ(PictureDecoder::probe(pictureBytes(4200, 100)), QSize(1400, 33));
    EXPECT_EQ(PictureDecoder::probe("not a picture"), std::nullopt);
    EXPECT_EQ(PictureDecoder::probe({}), std::nullopt);
}
