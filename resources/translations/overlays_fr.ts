<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CropCustomAspectRatioDialog</name>
    <message>
        <source>Enter Custom Aspect Ratio</source>
        <translation>Saisir un format personnalisé</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Proportions :</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
</context>
</TS>
