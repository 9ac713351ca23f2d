<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DropNameCollisionDialog</name>
    <message>
        <source>Duplicated preset</source>
        <translation>Duplicated preset</translation>
    </message>
    <message>
        <source>There's a preset with the same name in that group. Overwrite the existing preset with the one you are dragging, or save this preset with a new name?</source>
        <translation>There's a preset with the same name in that group. Overwrite the existing preset with the one you are dragging, or save this preset with a new name?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Change name</translation>
    </message>
</context>
<context>
    <name>NewPresetDialog</name>
    <message>
        <source>Save preset</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>Preset Name:</source>
        <translation>Preset Name:</translation>
    </message>
    <message>
        <source>Enter a preset name</source>
        <translation>Enter a preset name</translation>
    </message>
    <message>
        <source>Select a group or type a new group name:</source>
        <translation>Select a group or type a new group name:</translation>
    </message>
    <message>
        <source>Pick a preset group, or type a new group name here</source>
        <translation>Pick a preset group, or type a new group name here</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Describe this preset here (optional)</source>
        <translation>Describe this preset here (optional)</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Export To API</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>My Presets</translation>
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
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>PresetWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>PRESETS</source>
        <translation>PRESETS</translation>
    </message>
    <message>
        <source>Browse presets visually</source>
        <translation>Browse presets visually</translation>
    </message>
    <message>
        <source>Browse presets in a list</source>
        <translation>Browse presets in a list</translation>
    </message>
    <message>
        <source>Enter a group name</source>
        <translation>Enter a group name</translation>
    </message>
    <message>
        <source>+ Add or edit a preset</source>
        <translation>+ Add or edit a preset</translation>
    </message>
    <message>
        <source>+ Add a group</source>
        <translation>+ Add a group</translation>
    </message>
    <message>
        <source>Export Presets</source>
        <translation>Export Presets</translation>
    </message>
    <message>
        <source>Import Presets</source>
        <translation>Import Presets</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Buy More…</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>edited</translation>
    </message>
    <message>
        <source>Export to file…</source>
        <translation>Export to file…</translation>
    </message>
    <message>
        <source>The presets could not be written to %1.</source>
        <translation>The presets could not be written to %1.</translation>
    </message>
    <message>
        <source>Import presets</source>
        <translation>Import presets</translation>
    </message>
    <message>
        <source>%1 holds no presets that can be read.</source>
        <translation>%1 holds no presets that can be read.</translation>
    </message>
    <message>
        <source>Imported Presets</source>
        <translation>Imported Presets</translation>
    </message>
</context>
<context>
    <name>ThumbnailWidget</name>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
</context>
</TS>