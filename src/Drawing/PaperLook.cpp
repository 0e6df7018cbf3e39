/*
 * Maps each paper style to one constant record of colours, name and grain strength, which the
 * public functions read field by field through a single lookup. A new style needs a record and a
 * case in that lookup.
 */
#include "Drawing/PaperLook.h"

#include "Support/Langue.h"

namespace PaperLook {

namespace {

// Takes channels from 0 to 255 and scales them to 0 to 1, fully opaque.
constexpr ThemeColor rgb(int r, int g, int b)
{
    return ThemeColor{r / 255.0, g / 255.0, b / 255.0, 1};
}

struct Look {
    const char *label;
    ThemeColor base;
    ThemeColor back;
    ThemeColor ink;
    double grain;
};

const Look &look(PaperStyle style)
{
    static const Look seyes{"Cahier d'écolier", rgb(253, 251, 244), rgb(239, 235, 224), rgb(31, 58, 147), 0.05};
    static const Look kraft{"Papier kraft", rgb(201, 163, 116), rgb(180, 141, 94), rgb(58, 35, 19), 0.16};
    static const Look journal{"Papier journal", rgb(238, 231, 214), rgb(221, 213, 194), rgb(26, 26, 26), 0.10};
    static const Look sapin{"Papier cadeau", rgb(31, 77, 58), rgb(244, 238, 221), rgb(255, 244, 220), 0.08};
    switch (style) {
    case PaperStyle::seyes:
        return seyes;
    case PaperStyle::kraft:
        return kraft;
    case PaperStyle::journal:
        return journal;
    case PaperStyle::sapin:
        return sapin;
    }
    // Reached only by a value outside the four styles, which is then shown as the school sheet.
    return seyes;
}

} // namespace

ThemeColor baseColor(PaperStyle style)
{
    return look(style).base;
}

ThemeColor backColor(PaperStyle style)
{
    return look(style).back;
}

ThemeColor ink(PaperStyle style)
{
    return look(style).ink;
}

QString label(PaperStyle style)
{
    // Decoded as UTF-8 because a name contains an accented letter.
    return Langue::texte(QString::fromUtf8(look(style).label));
}

double grainOpacity(PaperStyle style)
{
    return look(style).grain;
}

} // namespace PaperLook
