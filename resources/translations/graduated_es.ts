<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>GraduatedFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>GRADUATED FILTER</source>
        <translation>FILTRO GRADUADO</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Mezcla</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Forma</translation>
    </message>
    <message>
        <source>Radial Gradient</source>
        <translation>Degradado radial</translation>
    </message>
    <message>
        <source>Linear Gradient</source>
        <translation>Degradado lineal</translation>
    </message>
    <message>
        <source>Place Center</source>
        <translation>Situar centro</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Feather</source>
        <translation>Suavizado</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotación</translation>
    </message>
    <message>
        <source>INSIDE</source>
        <translation>DENTRO</translation>
    </message>
    <message>
        <source>OUTSIDE</source>
        <translation>FUERA</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>ARRIBA</translation>
    </message>
    <message>
        <source>BOTTOM</source>
        <translation>ABAJO</translation>
    </message>
    <message>
        <source>Swap settings on layers, and select the other layer</source>
        <translation>Intercambiar los ajustes de ambos lados y seleccionar el otro lado</translation>
    </message>
    <message>
        <source>Color Temp</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tinte</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposición</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Luces</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Sombras</translation>
    </message>
    <message>
        <source>Whites</source>
        <translation>Blancos</translation>
    </message>
    <message>
        <source>Blacks</source>
        <translation>Negros</translation>
    </message>
    <message>
        <source>Color Vibrance</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
    <message>
        <source>Sky Enhance</source>
        <translation>Realzar cielo</translation>
    </message>
    <message>
        <source>Foliage Enhance</source>
        <translation>Realzar follaje</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Look not installed</source>
        <translation>Look no instalado</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Heavy Portrait Vignette</source>
        <translation>Viñeta de retrato intensa</translation>
    </message>
    <message>
        <source>Light Portrait Vignette</source>
        <translation>Viñeta de retrato suave</translation>
    </message>
    <message>
        <source>Brighten Edges Vignette</source>
        <translation>Viñeta de bordes claros</translation>
    </message>
    <message>
        <source>Edge Depth Vignette</source>
        <translation>Viñeta de bordes profundos</translation>
    </message>
    <message>
        <source>Center Boost Vignette</source>
        <translation>Viñeta de centro realzado</translation>
    </message>
    <message>
        <source>Reset Vignette</source>
        <translation>Viñeta neutra</translation>
    </message>
    <message>
        <source>Blue Sky Field Gradient</source>
        <translation>Degradado cielo azul</translation>
    </message>
    <message>
        <source>Desert Landscape Gradient</source>
        <translation>Degradado desierto</translation>
    </message>
    <message>
        <source>Amber Field Gradient</source>
        <translation>Degradado campo ámbar</translation>
    </message>
    <message>
        <source>Waterfront Gradient</source>
        <translation>Degradado costa</translation>
    </message>
    <message>
        <source>Shadow Floor Gradient</source>
        <translation>Degradado suelo en sombra</translation>
    </message>
    <message>
        <source>Reset Linear Gradient</source>
        <translation>Degradado lineal neutro</translation>
    </message>
</context>
</TS>
