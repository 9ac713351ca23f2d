<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ColorWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COLOR</translation>
    </message>
    <message>
        <source>Color Restore</source>
        <translation>Color Restore</translation>
    </message>
    <message>
        <source>Color Vibrancy</source>
        <translation>Color Vibrancy</translation>
    </message>
    <message>
        <source>Fidelity</source>
        <translation>Fidelity</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Vivid</translation>
    </message>
    <message>
        <source>Tint Correction</source>
        <translation>Tint Correction</translation>
    </message>
    <message>
        <source>No tint detected.</source>
        <translation>No tint detected.</translation>
    </message>
    <message>
        <source>Tint has been detected</source>
        <translation>Tint has been detected</translation>
    </message>
    <message>
        <source>Sky Enhance</source>
        <translation>Sky Enhance</translation>
    </message>
    <message>
        <source>Foliage Enhance</source>
        <translation>Foliage Enhance</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Stronger</source>
        <translation>Stronger</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
</context>
<context>
    <name>DetailsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>DETAILS</source>
        <translation>DETAILS</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Sharpening</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>No noise has been detected.</source>
        <translation>No noise has been detected.</translation>
    </message>
    <message>
        <source>Noise has been detected.</source>
        <translation>Noise has been detected.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Night</translation>
    </message>
    <message>
        <source>Camera Phone</source>
        <translation>Camera Phone</translation>
    </message>
    <message>
        <source>Strongest</source>
        <translation>Strongest</translation>
    </message>
</context>
<context>
    <name>PreprocessWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PREPROCESSING</source>
        <translation>PREPROCESSING</translation>
    </message>
    <message>
        <source>Restivo</source>
        <translation>Restivo</translation>
    </message>
    <message>
        <source>Exposure Value</source>
        <translation>Exposure Value</translation>
    </message>
    <message>
        <source>Neutral Density</source>
        <translation>Neutral Density</translation>
    </message>
    <message>
        <source>Corrective Filter</source>
        <translation>Corrective Filter</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
</context>
<context>
    <name>FinishingToolsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>FINISHING TOOLS</source>
        <translation>FINISHING TOOLS</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Blend</translation>
    </message>
    <message>
        <source>Color Temp</source>
        <translation>Color Temp</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tint</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Highlights</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Shadows</translation>
    </message>
    <message>
        <source>Whites</source>
        <translation>Whites</translation>
    </message>
    <message>
        <source>Blacks</source>
        <translation>Blacks</translation>
    </message>
    <message>
        <source>Vibrance</source>
        <translation>Vibrance</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
</context>
<context>
    <name>QuickCorrectWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>QUICK CORRECTIONS</source>
        <translation>QUICK CORRECTIONS</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>SKIP</source>
        <translation>SKIP</translation>
    </message>
    <message>
        <source>SYNC</source>
        <translation>SYNC</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>COPY</translation>
    </message>
    <message>
        <source>PASTE</source>
        <translation>PASTE</translation>
    </message>
</context>
</TS>
