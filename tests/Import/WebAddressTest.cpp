/*
 * Runs a table of addresses through three WebAddress questions: whether the scheme is a web one,
 * what extension the path ends in, and whether that extension belongs to a picture.
 */
#include "Import/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, SchemesAndPictureExtensions)
{
    struct Case {
        const char *address;
        bool web;
        const char *extension;
        bool picture;
    };
    // The answers are independent: an ftp address is not web yet keeps its png extension. The
    // query is ignored, a trailing slash is skipped, and a bare ".png" name counts as having no
    // extension.
    const std::vector<Case> cases{
        {"https://cdn.example/img/Robot.JPG", true, "jpg", true},
        {"HTTP://cdn.example/img/robot.webp/", true, "webp", true},
        {"http://shop.example/p/42", true, "", false},
        {"https://shop.example/robot.html?image=a.png", true, "html", false},
        {"https://shop.example/.png", true, "", false},
        {"https://shop.example/archive.tar.gz", true, "gz", false},
        {"ftp://cdn.example/robot.png", false, "png", true},
        {"file:///tmp/robot.tiff", false, "tiff", true},
        {"data:image/png;base64,AAAA", false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(WebAddress::isWeb(url), c.web);
        EXPECT_EQ(WebAddress::pathExtension(url), QString::fromLatin1(c.extension));
        EXPECT_EQ(WebAddress::isPictureExtension(WebAddress::pathExtension(url)), c.picture);
    }
    EXPECT_TRUE(WebAddress::isPictureExtension(QStringLiteral("HEIC")));
}
