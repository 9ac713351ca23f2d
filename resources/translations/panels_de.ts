<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ToneWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>TONE</source>
        <translation>TON</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Leicht</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Stark</translation>
    </message>
    <message>
        <source>Face Aware</source>
        <translation>Gesichter</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Black Point</source>
        <translation>Schwarzpunkt</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Tiefe</translation>
    </message>
    <message>
        <source>High Contr</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>High Def</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>Skin &amp;&amp; Depth Bias</source>
        <translation>Haut &amp;&amp; Tiefe</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Light Diffusion</source>
        <translation>Lichtstreuung</translation>
    </message>
</context>
<context>
    <name>StrengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>STRENGTH</source>
        <translation>STÄRKE</translation>
    </message>
</context>
<context>
    <name>FloatingWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>GenericToolWidget</name>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
</context>
</TS>
