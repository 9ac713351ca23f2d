<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CropWidget</name>
    <message>
        <source>CROP</source>
        <translation>ZUSCHNITT</translation>
    </message>
    <message>
        <source>Aspect Ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Free Resize</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Transposed</source>
        <translation>Vertauscht</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigenes</translation>
    </message>
    <message>
        <source>1 : 1 (Square)</source>
        <translation>1 : 1 (Quadrat)</translation>
    </message>
    <message>
        <source>Reset Crop</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Apply Crop</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Start Cropping</source>
        <translation>Zuschneiden</translation>
    </message>
</context>
</TS>
