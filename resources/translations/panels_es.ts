<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>ToneWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>TONE</source>
        <translation>TONO</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposición</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Face Aware</source>
        <translation>Caras</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Black Point</source>
        <translation>Punto negro</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Profundidad</translation>
    </message>
    <message>
        <source>High Contr</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>High Def</source>
        <translation>Definición</translation>
    </message>
    <message>
        <source>Skin &amp;&amp; Depth Bias</source>
        <translation>Piel &amp;&amp; relieve</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Light Diffusion</source>
        <translation>Difusión</translation>
    </message>
</context>
<context>
    <name>StrengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>STRENGTH</source>
        <translation>INTENSIDAD</translation>
    </message>
</context>
<context>
    <name>FloatingWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
</context>
<context>
    <name>GenericToolWidget</name>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
</context>
</TS>
