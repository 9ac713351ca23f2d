<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>LooksViewWidget</name>
    <message>
        <source>LOOKS</source>
        <translation>LOOKS</translation>
    </message>
    <message>
        <source>Browse LOOKs visually</source>
        <translation>Explorar los LOOKs en miniaturas</translation>
    </message>
    <message>
        <source>Browse LOOks in a list</source>
        <translation>Explorar los LOOKs en una lista</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Comprar más…</translation>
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
        <translation>Grupo</translation>
    </message>
    <message>
        <source>LOOK</source>
        <translation>LOOK</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Buy More...</source>
        <translation>Comprar más...</translation>
    </message>
</context>
</TS>
