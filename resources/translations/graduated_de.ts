<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>GraduatedFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>GRADUATED FILTER</source>
        <translation>VERLAUFSFILTER</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Mischung</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Radial Gradient</source>
        <translation>Radialer Verlauf</translation>
    </message>
    <message>
        <source>Linear Gradient</source>
        <translation>Linearer Verlauf</translation>
    </message>
    <message>
        <source>Place Center</source>
        <translation>Mitte setzen</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Feather</source>
        <translation>Weiche</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Drehung</translation>
    </message>
    <message>
        <source>INSIDE</source>
        <translation>INNEN</translation>
    </message>
    <message>
        <source>OUTSIDE</source>
        <translation>AUSSEN</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>OBEN</translation>
    </message>
    <message>
        <source>BOTTOM</source>
        <translation>UNTEN</translation>
    </message>
    <message>
        <source>Swap settings on layers, and select the other layer</source>
        <translation>Einstellungen beider Seiten tauschen und die andere Seite wählen</translation>
    </message>
    <message>
        <source>Color Temp</source>
        <translation>Farbtemp.</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tönung</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Lichter</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Whites</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Blacks</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Color Vibrance</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Sky Enhance</source>
        <translation>Himmel</translation>
    </message>
    <message>
        <source>Foliage Enhance</source>
        <translation>Laub</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Look not installed</source>
        <translation>Look nicht installiert</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Heavy Portrait Vignette</source>
        <translation>Starke Porträtvignette</translation>
    </message>
    <message>
        <source>Light Portrait Vignette</source>
        <translation>Leichte Porträtvignette</translation>
    </message>
    <message>
        <source>Brighten Edges Vignette</source>
        <translation>Vignette helle Ränder</translation>
    </message>
    <message>
        <source>Edge Depth Vignette</source>
        <translation>Vignette tiefe Ränder</translation>
    </message>
    <message>
        <source>Center Boost Vignette</source>
        <translation>Vignette betonte Mitte</translation>
    </message>
    <message>
        <source>Reset Vignette</source>
        <translation>Neutrale Vignette</translation>
    </message>
    <message>
        <source>Blue Sky Field Gradient</source>
        <translation>Verlauf blauer Himmel</translation>
    </message>
    <message>
        <source>Desert Landscape Gradient</source>
        <translation>Verlauf Wüstenlandschaft</translation>
    </message>
    <message>
        <source>Amber Field Gradient</source>
        <translation>Verlauf Bernsteinfeld</translation>
    </message>
    <message>
        <source>Waterfront Gradient</source>
        <translation>Verlauf Uferlandschaft</translation>
    </message>
    <message>
        <source>Shadow Floor Gradient</source>
        <translation>Verlauf Schattenboden</translation>
    </message>
    <message>
        <source>Reset Linear Gradient</source>
        <translation>Neutraler linearer Verlauf</translation>
    </message>
</context>
</TS>
