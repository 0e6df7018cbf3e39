<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="fr_FR">
<context>
    <name>Hollyquill</name>
    <message>
        <source>… ou copie-la puis fais ⌘V.
Je m&apos;occupe du découpage !</source>
        <translation>… ou copie-la puis fais Ctrl+V.
Je m&apos;occupe du découpage !</translation>
    </message>
    <message>
        <source>Synchroniser avec iCloud Drive</source>
        <translation>Synchroniser avec le dossier du nuage</translation>
    </message>
    <message>
        <source>Le presse-papiers ne contient pas d&apos;image… Sur un site, fais clic droit → « Copier l&apos;image », puis ⌘V ici.</source>
        <translation>Le presse-papiers ne contient pas d&apos;image… Sur un site, fais clic droit → « Copier l&apos;image », puis Ctrl+V ici.</translation>
    </message>
</context>
</TS>
