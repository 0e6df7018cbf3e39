/*
 * Picks the sentence shown when saving fails, one for each cause that has its own words and a
 * general one for the others.
 */
#include "Model/DiskWords.h"

#include "Support/Langue.h"

QString diskRefusal(FileSystem::Cause cause)
{
    // No default case, so compilers can warn when a new cause has none.
    switch (cause) {
    case FileSystem::Cause::full:
        return Langue::texte(QStringLiteral("Le disque est plein, je n'arrive plus à enregistrer 😟 Il faut faire un peu de place."));
    case FileSystem::Cause::readOnly:
        return Langue::texte(QStringLiteral("Je n'ai pas le droit d'écrire dans ton dossier, je n'arrive pas à enregistrer 😟"));
    case FileSystem::Cause::folderMissing:
        return Langue::texte(QStringLiteral("Ton dossier a disparu, je n'arrive pas à enregistrer 😟"));
    case FileSystem::Cause::other:
        break;
    }
    return Langue::texte(QStringLiteral("Je n'arrive pas à enregistrer 😟"));
}
