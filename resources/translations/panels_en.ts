<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ToneWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>TONE</source>
        <translation>TONE</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>Med</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Face Aware</source>
        <translation>Face Aware</translation>
    </message>
    <message>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Black Point</source>
        <translation>Black Point</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>High Contr</source>
        <translation>High Contr</translation>
    </message>
    <message>
        <source>High Def</source>
        <translation>High Def</translation>
    </message>
    <message>
        <source>Skin &amp;&amp; Depth Bias</source>
        <translation>Skin &amp;&amp; Depth Bias</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Bright</translation>
    </message>
    <message>
        <source>Light Diffusion</source>
        <translation>Light Diffusion</translation>
    </message>
</context>
<context>
    <name>StrengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>STRENGTH</source>
        <translation>STRENGTH</translation>
    </message>
</context>
<context>
    <name>FloatingWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>GenericToolWidget</name>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
</context>
</TS>
