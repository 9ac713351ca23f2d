<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ToneWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>TONE</source>
        <translation>TONALITÉ</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Fort</translation>
    </message>
    <message>
        <source>Face Aware</source>
        <translation>Visages</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Black Point</source>
        <translation>Point noir</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Profondeur</translation>
    </message>
    <message>
        <source>High Contr</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>High Def</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Skin &amp;&amp; Depth Bias</source>
        <translation>Peau &amp;&amp; relief</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Light Diffusion</source>
        <translation>Diffusion</translation>
    </message>
</context>
<context>
    <name>StrengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>STRENGTH</source>
        <translation>INTENSITÉ</translation>
    </message>
</context>
<context>
    <name>FloatingWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
</context>
<context>
    <name>GenericToolWidget</name>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
</context>
</TS>
