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
        m_launch = m_parts.scheduler->schedule(launchDelay, [this] { read(); });
}

void LearnedMaskKeeper::pictureComing()
{
    if (!m_parts.masker->isReady() && !m_settingUp->exchange(true)) {
        m_parts.workers->start([masker = m_parts.masker, settingUp = m_settingUp] {
            masker->warmUp();
            *settingUp = false;
        });
    }
    watch();
}

void LearnedMaskKeeper::pictureArriving()
{
    read();
}

void LearnedMaskKeeper::read()
{
    if (!m_parts.masker->isRead() && !*m_settingUp)
        m_parts.workers->start([masker = m_parts.masker] { masker->read(); });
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
    const bool held = m_parts.masker->isRead() || *m_settingUp;
    if (!held)
        return;
    if (m_parts.masker->uses() == m_usesSeen && !*m_settingUp)
        m_parts.workers->start([masker = m_parts.masker] { masker->letGo(); });
    watch();
}
