<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>DropNameCollisionDialog</name>
    <message>
        <source>Duplicated preset</source>
        <translation>Doppelte Voreinstellung</translation>
    </message>
    <message>
        <source>There's a preset with the same name in that group. Overwrite the existing preset with the one you are dragging, or save this preset with a new name?</source>
        <translation>In dieser Gruppe gibt es bereits eine Voreinstellung mit demselben Namen. Die vorhandene mit der gezogenen überschreiben oder diese unter einem neuen Namen speichern?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Umbenennen</translation>
    </message>
</context>
<context>
    <name>NewPresetDialog</name>
    <message>
        <source>Save preset</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Preset Name:</source>
        <translation>Name der Voreinstellung:</translation>
    </message>
    <message>
        <source>Enter a preset name</source>
        <translation>Namen eingeben</translation>
    </message>
    <message>
        <source>Select a group or type a new group name:</source>
        <translation>Gruppe wählen oder neuen Gruppennamen eingeben:</translation>
    </message>
    <message>
        <source>Pick a preset group, or type a new group name here</source>
        <translation>Gruppe wählen oder hier einen neuen Gruppennamen eingeben</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Describe this preset here (optional)</source>
        <translation>Beschreibung der Voreinstellung (optional)</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>An API exportieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>Meine Voreinstellungen</translation>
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
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>PresetWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>PRESETS</source>
        <translation>VOREINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Browse presets visually</source>
        <translation>Voreinstellungen als Vorschaubilder</translation>
    </message>
    <message>
        <source>Browse presets in a list</source>
        <translation>Voreinstellungen als Liste</translation>
    </message>
    <message>
        <source>Enter a group name</source>
        <translation>Gruppennamen eingeben</translation>
    </message>
    <message>
        <source>+ Add or edit a preset</source>
        <translation>+ Voreinstellung hinzufügen oder bearbeiten</translation>
    </message>
    <message>
        <source>+ Add a group</source>
        <translation>+ Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Export Presets</source>
        <translation>Voreinstellungen exportieren</translation>
    </message>
    <message>
        <source>Import Presets</source>
        <translation>Voreinstellungen importieren</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>Weitere kaufen…</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>bearbeitet</translation>
    </message>
    <message>
        <source>Export to file…</source>
        <translation>In Datei exportieren…</translation>
    </message>
    <message>
        <source>The presets could not be written to %1.</source>
        <translation>Die Voreinstellungen konnten nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>Import presets</source>
        <translation>Voreinstellungen importieren</translation>
    </message>
    <message>
        <source>%1 holds no presets that can be read.</source>
        <translation>%1 enthält keine lesbaren Voreinstellungen.</translation>
    </message>
    <message>
        <source>Imported Presets</source>
        <translation>Importierte Voreinstellungen</translation>
    </message>
</context>
<context>
    <name>ThumbnailWidget</name>
    <message>
        <source>Favorite</source>
        <translation>Favorit</translation>
    </message>
</context>
</TS>