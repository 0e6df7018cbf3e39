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
    <message>
        <source>Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.</source>
        <translation>Il faut le dossier de ton service de synchronisation (par exemple ~/Nextcloud) : installe-le, puis réessaie.</translation>
    </message>
    <message>
        <source>Cette liste a été jetée sur un autre Mac.</source>
        <translation>Cette liste a été jetée sur un autre ordinateur.</translation>
    </message>
    <message>
        <source>Langue du Mac</source>
        <translation>Langue de l&apos;ordinateur</translation>
    </message>
    <message>
        <source>Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.</source>
        <translation>Synchro activée : tes listes sont dans le dossier du nuage, sur tous tes ordinateurs.</translation>
    </message>
    <message>
        <source>Synchro iCloud désactivée : tes listes restent sur ce Mac.</source>
        <translation>Synchro désactivée : tes listes restent sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Je n&apos;ai pas pu ramener tes listes sur ce Mac : elles restent dans iCloud Drive 😟</source>
        <translation>Je n&apos;ai pas pu ramener tes listes sur cet ordinateur : elles restent dans ton dossier synchronisé 😟</translation>
    </message>
    <message>
        <source>Je n&apos;ai pas pu emmener tes listes dans iCloud Drive : elles restent sur ce Mac 😟</source>
        <translation>Je n&apos;ai pas pu emmener tes listes dans ton dossier synchronisé : elles restent sur cet ordinateur 😟</translation>
    </message>
    <message>
        <source>Ta liste vient d&apos;être mise à jour sur un autre Mac.</source>
        <translation>Ta liste vient d&apos;être mise à jour sur un autre ordinateur.</translation>
    </message>
    <message>
        <source>Tout est enregistré tout seul sur ce Mac, sans compte.</source>
        <translation>Tout est enregistré tout seul sur cet ordinateur, sans compte.</translation>
    </message>
    <message>
        <source>Coller une image  (⌘V)</source>
        <translation>Coller une image (Ctrl+V)</translation>
    </message>
    <message>
        <source>Choisir une image sur le Mac…</source>
        <translation>Choisir une image sur cet ordinateur…</translation>
    </message>
    <message>
        <source>Envoyer ma liste (Messages, Mail, AirDrop…)</source>
        <translation>Envoyer ma liste (par e-mail, en image…)</translation>
    </message>
    <message>
        <source>Ranger la feuille (elle reste dans la barre des menus 🎁)</source>
        <translation>Ranger la feuille (elle reste dans la zone de notification 🎁)</translation>
    </message>
    <message>
        <source>Trouve un cadeau sur n&apos;importe quel site et glisse son image sur la feuille. Tu peux aussi la copier, puis faire ⌘V ici. L&apos;app la découpe toute seule !</source>
        <translation>Trouve un cadeau sur n&apos;importe quel site et glisse son image sur la feuille. Tu peux aussi la copier, puis faire Ctrl+V ici. L&apos;app la découpe toute seule !</translation>
    </message>
    <message>
        <source>Quand elle est prête, envoie-la par Messages, Mail ou AirDrop, ou télécharge-la en image ou en PDF. Tes listes s&apos;enregistrent toutes seules.</source>
        <translation>Quand elle est prête, envoie-la par e-mail, ou télécharge-la en image ou en PDF. Tes listes s&apos;enregistrent toutes seules.</translation>
    </message>
</context>
</TS>
