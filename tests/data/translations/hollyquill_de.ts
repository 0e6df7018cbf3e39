<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="fr_FR">
<context>
    <name>Hollyquill</name>
    <message>
        <source>Langue</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Langue du Mac</source>
        <translation>Systemsprache</translation>
    </message>
    <message>
        <source>Annuler##undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Garder##x</source>
        <translation>Behalten##y</translation>
    </message>
    <message>
        <source>Même##x</source>
        <translation>Même##x</translation>
    </message>
    <message>
        <source>Pareil</source>
        <translation>Pareil</translation>
    </message>
</context>
</TS>
