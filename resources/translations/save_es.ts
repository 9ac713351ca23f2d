<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Save files</source>
        <translation>Guardar archivos</translation>
    </message>
    <message numerus="yes">
        <source>Saving %n photo(s):</source>
        <translation>
            <numerusform>Guardando %n foto:</numerusform>
            <numerusform>Guardando %n fotos:</numerusform>
        </translation>
    </message>
    <message>
        <source>Same folder as original</source>
        <translation>La misma carpeta que el original</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Put in sub-folder:</source>
        <translation>En una subcarpeta:</translation>
    </message>
    <message>
        <source>Naming your photo:</source>
        <translation>Nombre de la foto:</translation>
    </message>
    <message>
        <source>Custom:</source>
        <translation>Texto:</translation>
    </message>
    <message>
        <source>Example filename:</source>
        <translation>Ejemplo de nombre:</translation>
    </message>
    <message>
        <source>If files with the same name already exist:</source>
        <translation>Si ya existen archivos con el mismo nombre:</translation>
    </message>
    <message>
        <source>Replace existing</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Conservar ambos</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Preguntar</translation>
    </message>
    <message>
        <source>File Settings:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>Save file as:</source>
        <translation>Guardar como:</translation>
    </message>
    <message>
        <source>Colour space:</source>
        <translation>Espacio de color:</translation>
    </message>
    <message>
        <source>Reduce size:</source>
        <translation>Reducir el tamaño:</translation>
    </message>
    <message>
        <source>Use these settings without asking next time</source>
        <translation>Usar estos ajustes sin preguntar la próxima vez</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Same filetype as original</source>
        <translation>El mismo tipo que el original</translation>
    </message>
    <message>
        <source>Convert to JPEG</source>
        <translation>Convertir a JPEG</translation>
    </message>
    <message>
        <source>Same as original</source>
        <translation>Como el original</translation>
    </message>
    <message>
        <source>10 megapixels</source>
        <translation>10 megapíxeles</translation>
    </message>
    <message>
        <source>5 megapixels</source>
        <translation>5 megapíxeles</translation>
    </message>
    <message>
        <source>2 megapixels</source>
        <translation>2 megapíxeles</translation>
    </message>
    <message>
        <source>1 megapixel</source>
        <translation>1 megapíxel</translation>
    </message>
    <message>
        <source>For Facebook</source>
        <translation>Para Facebook</translation>
    </message>
    <message>
        <source>For Email</source>
        <translation>Para correo electrónico</translation>
    </message>
    <message>
        <source>RAW to TIFF 16bpp, others to JPEG</source>
        <translation>RAW a TIFF 16 bits, otros a JPEG</translation>
    </message>
    <message>
        <source>RAW to Tiff 8bpp, others to JPEG</source>
        <translation>RAW a TIFF 8 bits, otros a JPEG</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corregidas</translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Elegir una carpeta</translation>
    </message>
</context>
<context>
    <name>SaveFileCollisionDialog</name>
    <message>
        <source>Files already exist</source>
        <translation>Los archivos ya existen</translation>
    </message>
    <message>
        <source>This file already exist in the folder you are saving to:</source>
        <translation>Este archivo ya existe en la carpeta de destino:</translation>
    </message>
    <message>
        <source>You can either cancel saving, choose to replace the existing file or change the name of the file being saved.</source>
        <translation>Puede cancelar el guardado, reemplazar el archivo existente o cambiar el nombre del archivo que se guarda.</translation>
    </message>
    <message>
        <source>The file name you specified already exists. Please choose a different one.</source>
        <translation>El nombre de archivo indicado ya existe. Elija otro.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sobrescribir</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Conservar ambos</translation>
    </message>
</context>
</TS>
