/*
 * Keeps the state of the first-run tour and tells its listeners about changes through two signals.
 * A first launch schedules show(), which goes back to step 0 and then makes the tour visible;
 * next(), back() and finish() move from there. Every change goes through setStep() or
 * setVisible(), which stay silent when the value is already held. The seen flag lives in the
 * settings, apart from the visible state.
 */
#include "Views/Tutorial/Tutorial.h"

#include "Support/Journal.h"
#include "Support/Langue.h"
#include "Support/SettingsFlag.h"

#include <QPointer>
#include <QSettings>
#include <algorithm>

Tutorial::Tutorial(QSettings &settings, Scheduler &scheduler, std::function<void(const QString &)> journal,
                   QObject *parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_journal(std::move(journal))
{
    // An empty function would throw when called in show(), so the application's journal stands in.
    if (!m_journal)
        m_journal = &Journal::line;
}

Tutorial::~Tutorial()
{
    m_scheduler.cancel(m_pendingShow);
}

std::vector<Tutorial::Step> Tutorial::steps()
{
    const auto step = [](const char *symbol, const char *title, const char *text) {
        return Step{QString::fromLatin1(symbol), Langue::texte(QString::fromUtf8(title)),
                    Langue::texte(QString::fromUtf8(text))};
    };
    // Must hold exactly stepCount() entries: shownStep() is clamped by that count and then used as
    // an index into this list.
    return {
        step("gift.fill", "Bienvenue ! 🎅",
             "Ici, tu fais ta liste au Père Noël comme avant, avec des ciseaux et de la colle. Sauf que "
             "ton catalogue, c'est tout Internet !"),
        step("scissors", "Glisse une image",
             "Trouve un cadeau sur n'importe quel site et glisse son image sur la feuille. Tu peux aussi "
             "la copier, puis faire ⌘V ici. L'app la découpe toute seule !"),
        step("hand.draw.fill", "Arrange ta feuille",
             "Déplace tes cadeaux où tu veux, tourne-les et agrandis-les avec la poignée. Double-clique "
             "sur un cadeau pour écrire son nom, son prix ou son lien."),
        step("paintpalette.fill", "Décore-la",
             "Passe la souris sur la feuille : en bas, la barre d'outils te laisse changer de papier, "
             "coller des gommettes et écrire un petit mot."),
        step("paperplane.fill", "Envoie-la au Père Noël",
             "Quand elle est prête, envoie-la par Messages, Mail ou AirDrop, ou télécharge-la en image "
             "ou en PDF. Tes listes s'enregistrent toutes seules."),
    };
}

int Tutorial::shownStep() const
{
    return std::clamp(m_step, 0, stepCount() - 1);
}

bool Tutorial::seen() const
{
    // A setting that yields no flag counts as not seen.
    return settingsFlag(m_settings.value(seenKey())).value_or(false);
}

void Tutorial::markSeen()
{
    // Written out at once, so the tour does not come back if the application ends abruptly.
    m_settings.setValue(seenKey(), true);
    m_settings.sync();
}

void Tutorial::startIfFirstLaunch(bool hasWork)
{
    if (seen())
        return;
    // Marked before looking at hasWork: a first launch with work already on the sheet uses up the
    // automatic tour without showing it.
    markSeen();
    if (hasWork || m_pendingShow != 0)
        return;
    m_pendingShow = m_scheduler.schedule(firstLaunchDelay, [self = QPointer<Tutorial>(this)] {
        if (!self)
            return;
        // The ticket is spent once this runs; 0 means that no showing is pending.
        self->m_pendingShow = 0;
        self->show();
    });
}

void Tutorial::show()
{
    m_journal(QStringLiteral("tuto affiché"));
    // The step is set before the tour becomes visible, and without animation, so no step change is
    // seen to play on opening.
    setStep(0, AnimationSpec::none());
    setVisible(true, showAnimation);
}

void Tutorial::next()
{
    // With five steps, 0 to 3 move on; step 4 falls through and ends the tour.
    if (m_step < stepCount() - 1) {
        setStep(m_step + 1, stepAnimation);
        return;
    }
    markSeen();
    setVisible(false, stepAnimation);
}

void Tutorial::back()
{
    if (m_step > 0)
        setStep(m_step - 1, stepAnimation);
}

void Tutorial::finish()
{
    markSeen();
    setVisible(false, stepAnimation);
}

void Tutorial::setVisible(bool visible, const AnimationSpec &animation)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible, animation);
}

void Tutorial::setStep(int step, const AnimationSpec &animation)
{
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged(step, animation);
}
