<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>LooksViewWidget</name>
    <message>
        <source>LOOKS</source>
        <translation>LOOKS</translation>
    </message>
    <message>
        <source>Browse LOOKs visually</source>
        <translation>Parcourir les LOOKs en vignettes</translation>
    </message>
    <message>
        <source>Browse LOOks in a list</source>
        <translation>Parcourir les LOOKs en liste</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>En acheter plus…</translation>
    </message>
</context>
<context>
    <name>LooksWidget</name>
    <message>
        <source>LOOKS</source>
        <translation>LOOKS</translation>
    </message>
    <message>
        <source>LOOKs</source>
        <translation>LOOKs</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>LOOK</source>
        <translation>LOOK</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Buy More...</source>
        <translation>En acheter plus...</translation>
    </message>
</context>
</TS>
