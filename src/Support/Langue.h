#pragma once

#include <QString>

// The one lookup of shown texts; the key is the French text itself.
namespace Langue {

// The text to show for key: its translation, or the key cut before its first "##".
QString texte(const QString &key);

} // namespace Langue
