<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>DropNameCollisionDialog</name>
    <message>
        <source>Duplicated preset</source>
        <translation>Ajuste preestablecido duplicado</translation>
    </message>
    <message>
        <source>There's a preset with the same name in that group. Overwrite the existing preset with the one you are dragging, or save this preset with a new name?</source>
        <translation>Ya hay un ajuste preestablecido con el mismo nombre en ese grupo. ¿Sobrescribir el existente con el que está arrastrando, o guardar este con un nombre nuevo?</translation>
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
</context>
<context>
    <name>NewPresetDialog</name>
    <message>
        <source>Save preset</source>
        <translation>Guardar ajuste preestablecido</translation>
    </message>
    <message>
        <source>Preset Name:</source>
        <translation>Nombre del ajuste:</translation>
    </message>
    <message>
        <source>Enter a preset name</source>
        <translation>Escriba un nombre</translation>
    </message>
    <message>
        <source>Select a group or type a new group name:</source>
        <translation>Elija un grupo o escriba el nombre de un grupo nuevo:</translation>
    </message>
    <message>
        <source>Pick a preset group, or type a new group name here</source>
        <translation>Elija un grupo de ajustes o escriba aquí el nombre de un grupo nuevo</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icono</translation>
    </message>
    <message>
        <source>Describe this preset here (optional)</source>
        <translation>Describa aquí este ajuste (opcional)</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Exportar a la API</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>Mis ajustes</translation>
    </message>
</context>
<context>
    <name>PresetCarousel</name>
    <message>
        <source>Vantelo Tessara</source>
        <translation>Vantelo Tessara</translation>
    </message>
</context>
<context>
    <name>PresetIconChooserWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
</context>
<context>
    <name>PresetWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>PRESETS</source>
        <translation>AJUSTES</translation>
    </message>
    <message>
        <source>Browse presets visually</source>
        <translation>Ver los ajustes en miniaturas</translation>
    </message>
    <message>
        <source>Browse presets in a list</source>
        <translation>Ver los ajustes en una lista</translation>
    </message>
    <message>
        <source>Enter a group name</source>
        <translation>Escriba un nombre de grupo</translation>
    </message>
    <message>
        <source>+ Add or edit a preset</source>
        <translation>+ Añadir o editar un ajuste</translation>
    </message>
    <message>
        <source>+ Add a group</source>
        <translation>+ Añadir un grupo</translation>
    </message>
    <message>
        <source>Export Presets</source>
        <translation>Exportar ajustes</translation>
    </message>
    <message>
        <source>Import Presets</source>
        <translation>Importar ajustes</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Comprar más…</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>editado</translation>
    </message>
    <message>
        <source>Export to file…</source>
        <translation>Exportar a un archivo…</translation>
    </message>
    <message>
        <source>The presets could not be written to %1.</source>
        <translation>No se pudieron escribir los ajustes en %1.</translation>
    </message>
    <message>
        <source>Import presets</source>
        <translation>Importar ajustes</translation>
    </message>
    <message>
        <source>%1 holds no presets that can be read.</source>
        <translation>%1 no contiene ajustes legibles.</translation>
    </message>
    <message>
        <source>Imported Presets</source>
        <translation>Ajustes importados</translation>
    </message>
</context>
<context>
    <name>ThumbnailWidget</name>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
</context>
</TS>