<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CropCustomAspectRatioDialog</name>
    <message>
        <source>Enter Custom Aspect Ratio</source>
        <translation>Eigenes Seitenverhältnis eingeben</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Seitenverhältnis:</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
</context>
</TS>
