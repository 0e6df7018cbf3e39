#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The texts and sizes of the library of lists, as pure rules.
namespace LibraryFormat {

inline constexpr double width = 300;
inline constexpr double rowSlot = 62; // a 46-point miniature, 6 above and below, and the gap of 4
inline constexpr double maxScrollHeight = 320;
inline constexpr double rowSpacing = 4;

// The rows' scroll area for n lists: one slot each, at least one, then a caption of that height and its
// gap when there is one; at most five rows and a bit.
double scrollHeight(int count, double caption = 0);

// A row's title: the stored one, or the application's name for an untitled list.
QString rowTitle(const QString &storedTitle);

// A gift count with the locale's grouping ("1 234" in French, with a narrow no-break space).
QString count(int giftCount, const QLocale &locale = QLocale());

// When a list changed, said relative to now in the locale's words: "hier", "il y a 3 jours",
// "dans 2 heures"; the largest whole unit from years down to seconds.
QString relativeDate(const QDateTime &modified, const QDateTime &now, const QLocale &locale = QLocale());

// The deletion question for a list, its stored title as an argument (never as a format).
QString deleteQuestion(const QString &storedTitle);

} // namespace LibraryFormat
