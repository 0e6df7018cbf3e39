// Tool tips of the tool bar over the frameless translucent window, on a real X server: the desktop's
// tool tip with its text, read back from the screen. Run elsewhere, the test runs itself again
// under xvfb-run.
#include "ToolbarWindowFixture.h"

#include "../Drawing/Renders.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QToolTip>

namespace {

struct ToolbarTooltipTest : ToolbarWindowFixture {
    // The tip the view shows after the pointer rested on the tool: the event Qt sends then.
    QLabel *restOn(ToolItem *tool)
    {
        QToolTip::hideText();
        const QPoint at = tool->globalRect().center();
        QHelpEvent rest(QEvent::ToolTip, view->viewport()->mapFromGlobal(at), at);
        QApplication::sendEvent(view->viewport(), &rest);
        QLabel *tip = nullptr;
        TestSupport::waitUntil([&] {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible())
                    tip = qobject_cast<QLabel *>(widget);
            }
            return tip && tip->windowHandle() && tip->windowHandle()->isExposed();
        });
        return tip;
    }
};

// This test program again, for the tests of filter, on a virtual X server; its exit code and output.
std::pair<int, QString> underXvfb(const QString &xvfb, const QString &filter)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24"),
                     QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    if (!run.waitForFinished(120000))
        run.kill();
    return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, QString::fromLocal8Bit(run.readAll())};
}

TEST_F(ToolbarTooltipTest, EachToolsTipShowsItsTextInTheDesktopsLook)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed";
        const auto [code, output] = underXvfb(xvfb, QStringLiteral("ToolbarTooltipTest.*"));
        EXPECT_EQ(code, 0) << output.toStdString();
        return;
    }
    buildWithToolbar();
    const QColor base = QToolTip::palette().color(QPalette::ToolTipBase);
    for (const char *symbol : {"paintbrush.pointed.fill", "star.fill", "xmark"}) {
        SCOPED_TRACE(symbol);
        ToolItem *item = tool(symbol);
        QLabel *tip = restOn(item);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text(), item->toolTip());
        QTest::qWait(100); // its first frame reaches the server
        // What the screen shows inside the tip's frame: its ground, and dark ink where the text is.
        const QRect frame(tip->mapToGlobal(QPoint(0, 0)), tip->size());
        const QImage shown = tip->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        ASSERT_EQ(shown.size(), frame.size());
        int ground = 0, ink = 0;
        for (int y = 2; y < shown.height() - 2; ++y) {
            for (int x = 2; x < shown.width() - 2; ++x) {
                const QColor c = shown.pixelColor(x, y);
                ground += Renders::distance(c, base) < 30 ? 1 : 0;
                ink += c.lightness() < 110 ? 1 : 0;
            }
        }
        const int inside = (shown.width() - 4) * (shown.height() - 4);
        EXPECT_GT(ground, inside / 2) << "ground " << ground << " of " << inside;
        EXPECT_GT(ink, 8 * tip->text().size()) << "ink " << ink;
        EXPECT_LT(ink, inside / 3) << "ink " << ink << " of " << inside;
    }
}

} // namespace
