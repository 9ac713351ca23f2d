<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LooksViewWidget</name>
    <message>
        <source>LOOKS</source>
        <translation>LOOKS</translation>
    </message>
    <message>
        <source>Browse LOOKs visually</source>
        <translation>LOOKs als Vorschaubilder durchsuchen</translation>
    </message>
    <message>
        <source>Browse LOOks in a list</source>
        <translation>LOOKs in einer Liste durchsuchen</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Mehr kaufen…</translation>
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
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>LOOK</source>
        <translation>LOOK</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Buy More...</source>
        <translation>Mehr kaufen...</translation>
    </message>
</context>
</TS>
