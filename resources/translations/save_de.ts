<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Save files</source>
        <translation>Dateien speichern</translation>
    </message>
    <message numerus="yes">
        <source>Saving %n photo(s):</source>
        <translation>
            <numerusform>%n Foto wird gespeichert:</numerusform>
            <numerusform>%n Fotos werden gespeichert:</numerusform>
        </translation>
    </message>
    <message>
        <source>Same folder as original</source>
        <translation>Gleicher Ordner wie das Original</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Put in sub-folder:</source>
        <translation>In Unterordner:</translation>
    </message>
    <message>
        <source>Naming your photo:</source>
        <translation>Benennung des Fotos:</translation>
    </message>
    <message>
        <source>Custom:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Example filename:</source>
        <translation>Beispielname:</translation>
    </message>
    <message>
        <source>If files with the same name already exist:</source>
        <translation>Wenn Dateien gleichen Namens existieren:</translation>
    </message>
    <message>
        <source>Replace existing</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Nachfragen</translation>
    </message>
    <message>
        <source>File Settings:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Save file as:</source>
        <translation>Speichern als:</translation>
    </message>
    <message>
        <source>Colour space:</source>
        <translation>Farbraum:</translation>
    </message>
    <message>
        <source>Reduce size:</source>
        <translation>Größe verringern:</translation>
    </message>
    <message>
        <source>Use these settings without asking next time</source>
        <translation>Diese Einstellungen künftig ohne Nachfrage verwenden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Same filetype as original</source>
        <translation>Gleicher Dateityp wie das Original</translation>
    </message>
    <message>
        <source>Convert to JPEG</source>
        <translation>In JPEG umwandeln</translation>
    </message>
    <message>
        <source>Same as original</source>
        <translation>Wie das Original</translation>
    </message>
    <message>
        <source>10 megapixels</source>
        <translation>10 Megapixel</translation>
    </message>
    <message>
        <source>5 megapixels</source>
        <translation>5 Megapixel</translation>
    </message>
    <message>
        <source>2 megapixels</source>
        <translation>2 Megapixel</translation>
    </message>
    <message>
        <source>1 megapixel</source>
        <translation>1 Megapixel</translation>
    </message>
    <message>
        <source>For Facebook</source>
        <translation>Für Facebook</translation>
    </message>
    <message>
        <source>For Email</source>
        <translation>Für E-Mail</translation>
    </message>
    <message>
        <source>RAW to TIFF 16bpp, others to JPEG</source>
        <translation>RAW als TIFF 16 Bit, andere als JPEG</translation>
    </message>
    <message>
        <source>RAW to Tiff 8bpp, others to JPEG</source>
        <translation>RAW als TIFF 8 Bit, andere als JPEG</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Korrigiert</translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>SaveFileCollisionDialog</name>
    <message>
        <source>Files already exist</source>
        <translation>Dateien existieren bereits</translation>
    </message>
    <message>
        <source>This file already exist in the folder you are saving to:</source>
        <translation>Diese Datei existiert bereits im Zielordner:</translation>
    </message>
    <message>
        <source>You can either cancel saving, choose to replace the existing file or change the name of the file being saved.</source>
        <translation>Sie können das Speichern abbrechen, die vorhandene Datei ersetzen oder den Namen der gespeicherten Datei ändern.</translation>
    </message>
    <message>
        <source>The file name you specified already exists. Please choose a different one.</source>
        <translation>Der angegebene Dateiname existiert bereits. Bitte wählen Sie einen anderen.</translation>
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
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
</context>
</TS>
