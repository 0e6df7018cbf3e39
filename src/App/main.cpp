#include "App/Application.h"
#include "App/DemoMode.h"
#include "App/QuitSignals.h"
#include "App/Services.h"
#include "App/SingleInstance.h"
#include "Import/LearnedMaskKeeper.h"
#include "Platform/GrabCutMasker.h"
#include "Platform/OpenCvThreads.h"
#include "Support/Langue.h"

#include "BundleInfo.h"

#include <QApplication>
#include <QIcon>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

namespace {

// A demonstration never touches the user's lists: without a folder of its own it gets a fresh one.
void giveTheDemoItsOwnFolder(std::optional<QTemporaryDir> &scratch)
{
    if (DemoMode::outputFolder().isEmpty() || !qEnvironmentVariableIsEmpty("HOLLYQUILL_DOSSIER"))
        return;
    scratch.emplace();
    if (scratch->isValid())
        qputenv("HOLLYQUILL_DOSSIER", QFile::encodeName(scratch->path()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QString::fromUtf8(BundleInfo::name));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BundleInfo::version));
    QGuiApplication::setDesktopFileName(QStringLiteral("hollyquill"));
    QApplication app(argc, argv);
    // From here on a stop signal is answered within a second, however busy the GUI thread is.
    QuitSignals quitSignals;
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/hollyquill.svg")));

    std::optional<QTemporaryDir> demoFolder;
    giveTheDemoItsOwnFolder(demoFolder);

    // One copy per folder: a second launch shows the first one's sheet.
    const QString instanceName = SingleInstance::serverName(Services::storageSettings().localFolder);
    if (SingleInstance::askRunningToShow(instanceName))
        return 0;
    SingleInstance instance;
    instance.listen(instanceName);

    Services services;
    Langue::installerTraduction(services.settings());
    Application application(services);
    QObject::connect(&instance, &SingleInstance::showRequested, &application, &Application::reopen);
    application.saveWhenQuitting(app, &quitSignals);
    QTimer::singleShot(0, &application, &Application::didFinishLaunching);
    OpenCvThreads::install();
    // The cut-out's colour tables are built meanwhile, and its model read on a worker a moment after the
    // sheet's first frame (the mask keeper's moment), so that the first picture waits for neither. Reading
    // the model cannot be cut short: a launch that is quit at once (a second copy handing over, a session
    // ending) is done before it starts.
    services.workers().start(&GrabCutMasker::prepareTables);
    application.afterFirstFrame([&services] { services.maskKeeper().launched(); });
    return app.exec();
}
