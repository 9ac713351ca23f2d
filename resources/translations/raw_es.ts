<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>RAWAdjustmentsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>AJUSTES RAW</translation>
    </message>
    <message>
        <source>Reprocess RAW File</source>
        <translation>Reprocesar archivo RAW</translation>
    </message>
    <message>
        <source>Reprocess All RAW Files</source>
        <translation>Reprocesar todos los RAW</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Corrección de lente</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>cámara no identificada</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>objetivo no identificado</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>Ajustes RAW no disponibles para esta imagen</translation>
    </message>
    <message>
        <source>Action to take when loading RAW files:</source>
        <translation>Acción al abrir archivos RAW:</translation>
    </message>
    <message>
        <source>Open in RAW Editor</source>
        <translation>Abrir en el editor RAW</translation>
    </message>
    <message>
        <source>Open in Vantelo</source>
        <translation>Abrir en Vantelo</translation>
    </message>
    <message>
        <source>Ask when I open RAW files</source>
        <translation>Preguntar al abrir archivos RAW</translation>
    </message>
</context>
<context>
    <name>RAWWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>AJUSTES RAW</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposición</translation>
    </message>
    <message>
        <source>Highlight Recovery</source>
        <translation>Recuperar luces</translation>
    </message>
    <message>
        <source>Fill Light</source>
        <translation>Luz de relleno</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>Balance de blancos</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp.</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Matiz</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Corrección de lente</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>cámara no identificada</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>objetivo no identificado</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>Ajustes RAW no disponibles para esta imagen</translation>
    </message>
    <message>
        <source>Reset Corrections</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation>Como se tomó</translation>
    </message>
    <message>
        <source>Incandescent</source>
        <translation>Incandescente</translation>
    </message>
    <message>
        <source>Fluorescent</source>
        <translation>Fluorescente</translation>
    </message>
    <message>
        <source>Sunny</source>
        <translation>Soleado</translation>
    </message>
    <message>
        <source>Cloudy</source>
        <translation>Nublado</translation>
    </message>
    <message>
        <source>Shady</source>
        <translation>Sombra</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
</context>
<context>
    <name>RawEditorWindow</name>
    <message>
        <source>Vantelo RAW Editor</source>
        <translation>Editor RAW de Vantelo</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>Sincron&amp;izar ajustes</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Aplicar estos ajustes a las fotos siguientes</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>&amp;Copiar ajustes</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Copiar los ajustes actuales</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>&amp;Pegar ajustes</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Pegar ajustes en la imagen actual</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>RAW Editor</source>
        <translation>Editor RAW</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aplicar estos ajustes a las fotos siguientes&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edición</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>You are opening RAW files. Would you like to develop them in the RAW Editor or open them with default settings?</source>
        <translation>Está abriendo archivos RAW. ¿Desea revelarlos en el editor RAW o abrirlos con los ajustes predeterminados?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Develop</source>
        <translation>Revelar</translation>
    </message>
    <message>
        <source>Remember this choice</source>
        <translation>Recordar esta opción</translation>
    </message>
</context>
</TS>
