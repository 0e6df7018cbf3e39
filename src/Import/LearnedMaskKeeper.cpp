#include "Import/LearnedMaskKeeper.h"

#include <QThreadPool>

LearnedMaskKeeper::LearnedMaskKeeper(Parts parts) : m_parts(std::move(parts)) {}

LearnedMaskKeeper::~LearnedMaskKeeper()
{
    m_parts.scheduler->cancel(m_launch);
    m_parts.scheduler->cancel(m_look);
}

void LearnedMaskKeeper::launched()
{
    if (m_launch == 0)
        m_launch = m_parts.scheduler->schedule(launchDelay, [this] { setUp(LearnedMasker::Trial::alone); });
}

void LearnedMaskKeeper::pictureComing()
{
    if (!m_parts.masker->isReady())
        setUp(LearnedMasker::Trial::shared);
    watch();
}

void LearnedMaskKeeper::pictureArriving()
{
    if (!m_parts.masker->isReady() && !*m_settingUp)
        m_parts.workers->start([masker = m_parts.masker] { masker->read(); });
    watch();
}

void LearnedMaskKeeper::setUp(LearnedMasker::Trial trial)
{
    if (m_settingUp->exchange(true))
        return;
    m_parts.workers->start([masker = m_parts.masker, settingUp = m_settingUp, trial] {
        masker->warmUp(trial);
        *settingUp = false;
    });
    watch();
}

void LearnedMaskKeeper::watch()
{
    if (m_look != 0)
        return;
    m_usesSeen = m_parts.masker->uses();
    m_look = m_parts.scheduler->schedule(idlePeriod, [this] {
        m_look = 0;
        look();
    });
}

void LearnedMaskKeeper::look()
{
    const bool held = m_parts.masker->isReady() || *m_settingUp;
    if (!held)
        return;
    if (m_parts.masker->uses() == m_usesSeen && !*m_settingUp)
        m_parts.workers->start([masker = m_parts.masker] { masker->letGo(); });
    watch();
}
