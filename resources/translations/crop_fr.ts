<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CropWidget</name>
    <message>
        <source>CROP</source>
        <translation>RECADRAGE</translation>
    </message>
    <message>
        <source>Aspect Ratio</source>
        <translation>Proportions</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Free Resize</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>Transposed</source>
        <translation>Transposé</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>1 : 1 (Square)</source>
        <translation>1 : 1 (carré)</translation>
    </message>
    <message>
        <source>Reset Crop</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Apply Crop</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Start Cropping</source>
        <translation>Recadrer</translation>
    </message>
</context>
</TS>
