<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>ImageArea</name>
    <message>
        <source>Applying Vantelo</source>
        <translation>Applying Vantelo</translation>
    </message>
</context>
<context>
    <name>PageItemWidget</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>S: 0</source>
        <translation>S: 0</translation>
    </message>
    <message>
        <source>E: 0</source>
        <translation>E: 0</translation>
    </message>
    <message>
        <source>R: 0</source>
        <translation>R: 0</translation>
    </message>
    <message>
        <source>G: 0</source>
        <translation>G: 0</translation>
    </message>
    <message>
        <source>B: 0</source>
        <translation>B: 0</translation>
    </message>
</context>
</TS>
