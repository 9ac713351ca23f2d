<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>LooksViewWidget</name>
    <message>
        <source>LOOKS</source>
        <translation>LOOKS</translation>
    </message>
    <message>
        <source>Browse LOOKs visually</source>
        <translation>Browse LOOKs visually</translation>
    </message>
    <message>
        <source>Browse LOOks in a list</source>
        <translation>Browse LOOks in a list</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Buy More…</translation>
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
        <translation>Group</translation>
    </message>
    <message>
        <source>LOOK</source>
        <translation>LOOK</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Buy More...</source>
        <translation>Buy More...</translation>
    </message>
</context>
</TS>
