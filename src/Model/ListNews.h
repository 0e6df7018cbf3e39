#pragma once

#include "Model/CloudSync.h"
#include "Model/ListFiles.h"

#include <QString>

// What the person hears of their lists' life with their files, in the interface's language: the one
// place its words are kept (a disk's refusal is DiskWords').
namespace ListNews {

QString newList();
QString updatedElsewhere();
QString removedElsewhere();
// A list held more than a file may: what followed went into lists of their own.
QString splitOff();
// Texts over the limits of a list file were cut.
QString trimmed();
QString switched(bool on);
QString switchRefused(bool on, CloudSync::Switched::Why why);
// A backup day folder restored, count lists added.
QString restored(int count);
QString savedAgain();
// The last quit could not save the list: it was put in safety and is back, or it is lost.
QString rescuedBack();
QString lost();
// A copy set aside could not be thrown away.
QString notThrownAway();
// Whose version of a list did not read: the person's own list as it was opened (at launch), or a version
// from elsewhere (another computer's, a sync's conflict copy) while the list on the sheet is whole, of
// the open list or of another one.
enum class Whose { own, elsewhereOpen, elsewhereOther };
// A list file that does not read, set aside.
QString unreadable(const ListFiles::Unreadable &unreadable, Whose whose);

} // namespace ListNews
