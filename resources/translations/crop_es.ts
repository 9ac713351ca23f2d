<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>CropWidget</name>
    <message>
        <source>CROP</source>
        <translation>RECORTE</translation>
    </message>
    <message>
        <source>Aspect Ratio</source>
        <translation>Proporción</translation>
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
        <translation>Transpuesto</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>1 : 1 (Square)</source>
        <translation>1 : 1 (cuadrado)</translation>
    </message>
    <message>
        <source>Reset Crop</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Apply Crop</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Start Cropping</source>
        <translation>Recortar</translation>
    </message>
</context>
</TS>
