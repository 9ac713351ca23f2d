<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>CropCustomAspectRatioDialog</name>
    <message>
        <source>Enter Custom Aspect Ratio</source>
        <translation>Introducir una proporción personalizada</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Proporción:</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
</context>
</TS>
