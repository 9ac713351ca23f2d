<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>ColorWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COLOR</translation>
    </message>
    <message>
        <source>Color Restore</source>
        <translation>Restaurar color</translation>
    </message>
    <message>
        <source>Color Vibrancy</source>
        <translation>Viveza</translation>
    </message>
    <message>
        <source>Fidelity</source>
        <translation>Fidelidad</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Estándar</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Vívido</translation>
    </message>
    <message>
        <source>Tint Correction</source>
        <translation>Corregir tinte</translation>
    </message>
    <message>
        <source>No tint detected.</source>
        <translation>No se detectó tinte.</translation>
    </message>
    <message>
        <source>Tint has been detected</source>
        <translation>Se detectó un tinte</translation>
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
        <source>Minimum</source>
        <translation>Mínimo</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Stronger</source>
        <translation>Más fuerte</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Máximo</translation>
    </message>
</context>
<context>
    <name>DetailsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>DETAILS</source>
        <translation>DETALLES</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Nitidez</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Ruido</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>No noise has been detected.</source>
        <translation>No se detectó ruido.</translation>
    </message>
    <message>
        <source>Noise has been detected.</source>
        <translation>Se detectó ruido.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Retrato</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Noche</translation>
    </message>
    <message>
        <source>Camera Phone</source>
        <translation>Móvil</translation>
    </message>
    <message>
        <source>Strongest</source>
        <translation>Máximo</translation>
    </message>
</context>
<context>
    <name>PreprocessWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>PREPROCESSING</source>
        <translation>PREPROCESADO</translation>
    </message>
    <message>
        <source>Restivo</source>
        <translation>Restivo</translation>
    </message>
    <message>
        <source>Exposure Value</source>
        <translation>Valor EV</translation>
    </message>
    <message>
        <source>Neutral Density</source>
        <translation>Dens. neutra</translation>
    </message>
    <message>
        <source>Corrective Filter</source>
        <translation>Filtro correctivo</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
</context>
<context>
    <name>FinishingToolsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>FINISHING TOOLS</source>
        <translation>ACABADO</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Mezcla</translation>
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
        <source>Vibrance</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
</context>
<context>
    <name>QuickCorrectWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>QUICK CORRECTIONS</source>
        <translation>CORRECCIONES RÁPIDAS</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposición</translation>
    </message>
    <message>
        <source>SKIP</source>
        <translation>OMITIR</translation>
    </message>
    <message>
        <source>SYNC</source>
        <translation>SINCR.</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>COPIAR</translation>
    </message>
    <message>
        <source>PASTE</source>
        <translation>PEGAR</translation>
    </message>
</context>
</TS>
