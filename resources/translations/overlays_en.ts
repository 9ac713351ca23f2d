<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>CropCustomAspectRatioDialog</name>
    <message>
        <source>Enter Custom Aspect Ratio</source>
        <translation>Enter Custom Aspect Ratio</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Aspect Ratio:</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
</context>
</TS>
