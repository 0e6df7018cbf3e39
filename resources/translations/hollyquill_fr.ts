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
</context>
</TS>
