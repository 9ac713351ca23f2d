<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GraduatedFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>GRADUATED FILTER</source>
        <translation>GRADUATED FILTER</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Blend</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Shape</translation>
    </message>
    <message>
        <source>Radial Gradient</source>
        <translation>Radial Gradient</translation>
    </message>
    <message>
        <source>Linear Gradient</source>
        <translation>Linear Gradient</translation>
    </message>
    <message>
        <source>Place Center</source>
        <translation>Place Center</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Feather</source>
        <translation>Feather</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>INSIDE</source>
        <translation>INSIDE</translation>
    </message>
    <message>
        <source>OUTSIDE</source>
        <translation>OUTSIDE</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>TOP</translation>
    </message>
    <message>
        <source>BOTTOM</source>
        <translation>BOTTOM</translation>
    </message>
    <message>
        <source>Swap settings on layers, and select the other layer</source>
        <translation>Swap settings on layers, and select the other layer</translation>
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
        <source>Color Vibrance</source>
        <translation>Color Vibrance</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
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
        <source>Look not installed</source>
        <translation>Look not installed</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Heavy Portrait Vignette</source>
        <translation>Heavy Portrait Vignette</translation>
    </message>
    <message>
        <source>Light Portrait Vignette</source>
        <translation>Light Portrait Vignette</translation>
    </message>
    <message>
        <source>Brighten Edges Vignette</source>
        <translation>Brighten Edges Vignette</translation>
    </message>
    <message>
        <source>Edge Depth Vignette</source>
        <translation>Edge Depth Vignette</translation>
    </message>
    <message>
        <source>Center Boost Vignette</source>
        <translation>Center Boost Vignette</translation>
    </message>
    <message>
        <source>Reset Vignette</source>
        <translation>Reset Vignette</translation>
    </message>
    <message>
        <source>Blue Sky Field Gradient</source>
        <translation>Blue Sky Field Gradient</translation>
    </message>
    <message>
        <source>Desert Landscape Gradient</source>
        <translation>Desert Landscape Gradient</translation>
    </message>
    <message>
        <source>Amber Field Gradient</source>
        <translation>Amber Field Gradient</translation>
    </message>
    <message>
        <source>Waterfront Gradient</source>
        <translation>Waterfront Gradient</translation>
    </message>
    <message>
        <source>Shadow Floor Gradient</source>
        <translation>Shadow Floor Gradient</translation>
    </message>
    <message>
        <source>Reset Linear Gradient</source>
        <translation>Reset Linear Gradient</translation>
    </message>
</context>
</TS>
