// The first-run tour's card on its first, a middle and its last step, and laid out right to left.
#include "Drawing/TutorialCard.h"
#include "Plates.h"
#include "Support/Langue.h"

#include <QPainter>

namespace {

// Turns tour steps into plates: step gathers a card's texts, and cardPlate wraps them in a render
// that measures the card and then paints it on grey. The texts go through Langue when
// tutorialPlates is called, not when a plate is rendered, so the translation has to be installed
// before that call. The layout comes first because the plate's size depends on it.
Plate cardPlate(const QString &file, TutorialCard::Content content)
{
    return {file, [content] {
                const TutorialCard::Layout l = TutorialCard::layout(content, TutorialCard::maxWidth);
                // 60 points more than the card each way: with the offset below, 30 on each side,
                // 24 above and 36 below.
                return renderPlate(l.size + QSizeF(60, 60), 2, QColor(120, 120, 120), [&](QPainter &painter) {
                    painter.translate(30, 24);
                    TutorialCard::paint(painter, l);
                });
            }};
}

// Fills a card for step index of five, counted from 0. The buttons follow the index: step 0 can be
// skipped but has no way back, step 2 has both, and step 4 has a way back, no skip and a different
// main button.
TutorialCard::Content step(const char *symbol, const char *title, const char *text, int index)
{
    // The texts hold accents and emoji, so they are read as UTF-8; the symbol names are plain
    // ASCII.
    TutorialCard::Content c{QString::fromLatin1(symbol), Langue::texte(QString::fromUtf8(title)),
                            Langue::texte(QString::fromUtf8(text)), index, 5,
                            Langue::texte(index == 4 ? QStringLiteral("C'est parti !") : QStringLiteral("Suivant")),
                            {}, {}};
    if (index >= 1)
        c.back = Langue::texteEntier(QStringLiteral("Précédent"));
    if (index < 4)
        c.skip = Langue::texteEntier(QStringLiteral("Passer le tuto"));
    return c;
}

} // namespace

// The steps 0, 2 and 4 cover the three sets of buttons; the right-to-left card is step 1, which
// has both a way back and a skip.
std::vector<Plate> tutorialPlates()
{
    return {
        cardPlate(QStringLiteral("tutorial-first.png"),
                  step("gift.fill", "Bienvenue ! 🎅",
                       "Ici, tu fais ta liste au Père Noël comme avant, avec des ciseaux et de la colle. Sauf que "
                       "ton catalogue, c'est tout Internet !",
                       0)),
        cardPlate(QStringLiteral("tutorial-middle.png"),
                  step("hand.draw.fill", "Arrange ta feuille",
                       "Déplace tes cadeaux où tu veux, tourne-les et agrandis-les avec la poignée. Double-clique "
                       "sur un cadeau pour écrire son nom, son prix ou son lien.",
                       2)),
        cardPlate(QStringLiteral("tutorial-last.png"),
                  step("paperplane.fill", "Envoie-la au Père Noël",
                       "Quand elle est prête, envoie-la par Messages, Mail ou AirDrop, ou télécharge-la en image "
                       "ou en PDF. Tes listes s'enregistrent toutes seules.",
                       4)),
        cardPlate(QStringLiteral("tutorial-rtl.png"),
                  step("scissors", "גזור תמונה", "מצא מתנה בכל אתר וגרור את התמונה שלה אל הדף.", 1)),
    };
}
