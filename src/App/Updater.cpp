/*
 * Decides whether this run gets an update checker and makes it through the factory passed in.
 * Automatic and requested checks share one controller, kept until the Updater goes.
 */
#include "App/Updater.h"

#include "BundleInfo.h"

QVariantMap Updater::bundleSettings()
{
    QVariantMap settings;
    settings.insert(feedKey, QString::fromUtf8(BundleInfo::updateFeed));
    settings.insert(publicKeyKey, QString::fromUtf8(BundleInfo::updatePublicKey));
    return settings;
}

bool Updater::isConfigured(const QVariantMap &settings)
{
    const QVariant feed = settings.value(feedKey);
    const QVariant key = settings.value(publicKeyKey);
    // The type is tested first because toString() would also turn a number into text.
    if (feed.typeId() != QMetaType::QString || key.typeId() != QMetaType::QString)
        return false;
    return feed.toString().startsWith(QStringLiteral("https://")) && !key.toString().isEmpty();
}

Updater::Updater(QVariantMap settings, bool scratch, bool demo, Factory factory,
                 std::function<void(const QString &)> journal)
    : m_settings(std::move(settings))
    , m_scratch(scratch)
    , m_demo(demo)
    , m_factory(std::move(factory))
    , m_journal(std::move(journal))
{
}

Updater::~Updater() = default;

void Updater::start()
{
    if (!isConfigured() || m_controller || m_scratch || m_demo || !m_factory)
        return;
    m_controller = m_factory();
    // The factory may return null; m_controller then stays empty and the next call tries again.
    if (m_controller && m_journal)
        m_journal(QStringLiteral("mises à jour : vérification automatique"));
}

void Updater::checkNow()
{
    // A requested check works even if start() was not called before; once a controller exists,
    // this call changes nothing.
    start();
    if (m_controller)
        m_controller->checkForUpdates();
}
