<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CropWidget</name>
    <message>
        <source>CROP</source>
        <translation>CROP</translation>
    </message>
    <message>
        <source>Aspect Ratio</source>
        <translation>Aspect Ratio</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Free Resize</source>
        <translation>Free Resize</translation>
    </message>
    <message>
        <source>Transposed</source>
        <translation>Transposed</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>1 : 1 (Square)</source>
        <translation>1 : 1 (Square)</translation>
    </message>
    <message>
        <source>Reset Crop</source>
        <translation>Reset Crop</translation>
    </message>
    <message>
        <source>Apply Crop</source>
        <translation>Apply Crop</translation>
    </message>
    <message>
        <source>Start Cropping</source>
        <translation>Start Cropping</translation>
    </message>
</context>
</TS>
