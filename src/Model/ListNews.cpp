/*
 * Turns outcomes of saving, opening, moving and restoring lists into the sentences shown to the
 * person. The functions keep no state: they pick a French sentence from their arguments and pass
 * it through said(), which gets the text for the interface from Langue. ListKeeper hands the
 * results to the store's toasts, and the text of unreadable() to a notice.
 */
#include "Model/ListNews.h"

#include "Support/Langue.h"

namespace ListNews {

namespace {

// The literals hold accents and emoji, so their bytes are decoded as UTF-8 explicitly. The whole
// French sentence is what Langue::texte receives: rewording one here changes what it is asked for.
QString said(const char *french)
{
    return Langue::texte(QString::fromUtf8(french));
}

} // namespace

QString newList()
{
    return said("Nouvelle liste ! L'ancienne t'attend dans « Mes listes ».");
}

QString updatedElsewhere()
{
    return said("Ta liste vient d'être mise à jour sur un autre Mac.");
}

QString removedElsewhere()
{
    return said("Cette liste a été jetée sur un autre Mac.");
}

QString splitOff()
{
    return said("Ta liste ne tenait plus sur une feuille : la suite est dans « Mes listes ».");
}

QString trimmed()
{
    return said("Certains textes de ta liste étaient trop longs pour une feuille : je les ai raccourcis.");
}

QString switched(bool on)
{
    return on ? said("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.")
              : said("Synchro iCloud désactivée : tes listes restent sur ce Mac.");
}

QString switchRefused(bool on, CloudSync::Switched::Why why)
{
    // Tested first because the reason plays no part when turning the sync off: the lists stay
    // where they were, in iCloud Drive.
    if (!on)
        return said("Je n'ai pas pu ramener tes listes sur ce Mac : elles restent dans iCloud Drive 😟");
    if (why == CloudSync::Switched::Why::notCarried)
        return said("Je n'ai pas pu emmener tes listes dans iCloud Drive : elles restent sur ce Mac 😟");
    // Whatever the reason other than notCarried, the person is sent to the system settings.
    return said("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.");
}

QString restored(int count)
{
    // The count only decides between the two sentences and is not shown: 1 and 12 read the same, 0
    // means nothing came back.
    return count < 1 ? said("Rien à restaurer dans ce dossier.")
                     : said("Sauvegarde restaurée : tes listes sont dans « Mes listes ».");
}

QString savedAgain()
{
    return said("Ça y est, ta liste est de nouveau enregistrée 👍");
}

QString rescuedBack()
{
    return said("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à l'abri, la revoilà 👍");
}

QString lost()
{
    // The two adjacent literals are joined by the language into one, so said() still gets a single
    // sentence.
    return said("La dernière fois, je n'ai pas pu enregistrer ta liste, ni la mettre à l'abri : ses derniers "
                "changements sont perdus 😢");
}

QString notThrownAway()
{
    return said("Je n'arrive pas à jeter cette copie 😕");
}

// What did not read, whose it was, and where its copy is in the application ("Mes listes", under
// "À reprendre"): offered back when it reads, kept there otherwise.
QString unreadable(const ListFiles::Unreadable &unreadable, Whose whose)
{
    QString text;
    // There is no default case: a new Whose value needs its own sentence here, or the text would
    // start out empty.
    switch (whose) {
    case Whose::own:
        text = unreadable.tooLarge ? said("Ta liste est trop grande pour ta feuille, je n'arrive pas à la lire 😟")
                                   : said("Ta liste est abîmée, je n'arrive pas à la lire 😟");
        break;
    case Whose::elsewhereOpen:
        text = unreadable.tooLarge ? said("Une version de ta liste venue d'un autre ordinateur est trop grande pour ta "
                                          "feuille 😟 Ta liste sur la feuille n'a rien.")
                                   : said("Une version de ta liste venue d'un autre ordinateur est abîmée, je n'arrive "
                                          "pas à la lire 😟 Ta liste sur la feuille n'a rien.");
        break;
    case Whose::elsewhereOther:
        text = unreadable.tooLarge ? said("Une version d'une de tes listes venue d'un autre ordinateur est trop grande "
                                          "pour ta feuille 😟 Tes listes n'ont rien.")
                                   : said("Une version d'une de tes listes venue d'un autre ordinateur est abîmée, je "
                                          "n'arrive pas à la lire 😟 Tes listes n'ont rien.");
        break;
    }
    // At most one sentence is added, and takeable wins over a mere copy. A damaged own list with a
    // copy that cannot be taken back gives "Ta liste est abîmée…", a space, then "J'en ai gardé
    // une copie…"; with neither, the first sentence stands alone. The space is added outside
    // said(), so that each sentence is passed to Langue on its own.
    if (unreadable.takeable)
        text += QLatin1Char(' ') +
                said("Je l'ai mise de côté : tu peux la reprendre dans « Mes listes », sous « À reprendre ».");
    else if (unreadable.copy)
        text += QLatin1Char(' ') + said("J'en ai gardé une copie dans « Mes listes », sous « À reprendre ».");
    return text;
}

} // namespace ListNews
