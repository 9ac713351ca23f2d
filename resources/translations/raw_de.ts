<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>RAWAdjustmentsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RAW-ANPASSUNGEN</translation>
    </message>
    <message>
        <source>Reprocess RAW File</source>
        <translation>RAW-Datei neu entwickeln</translation>
    </message>
    <message>
        <source>Reprocess All RAW Files</source>
        <translation>Alle RAW-Dateien neu entwickeln</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Objektivkorrektur</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>Kamera nicht erkannt</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>Objektiv nicht erkannt</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>RAW-Anpassungen für dieses Bild nicht verfügbar</translation>
    </message>
    <message>
        <source>Action to take when loading RAW files:</source>
        <translation>Beim Öffnen von RAW-Dateien:</translation>
    </message>
    <message>
        <source>Open in RAW Editor</source>
        <translation>Im RAW-Editor öffnen</translation>
    </message>
    <message>
        <source>Open in Vantelo</source>
        <translation>In Vantelo öffnen</translation>
    </message>
    <message>
        <source>Ask when I open RAW files</source>
        <translation>Beim Öffnen von RAW-Dateien fragen</translation>
    </message>
</context>
<context>
    <name>RAWWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RAW-ANPASSUNGEN</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Highlight Recovery</source>
        <translation>Lichterrettung</translation>
    </message>
    <message>
        <source>Fill Light</source>
        <translation>Aufhelllicht</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>Weißabgleich</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp.</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tönung</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Objektivkorrektur</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>Kamera nicht erkannt</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>Objektiv nicht erkannt</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>RAW-Anpassungen für dieses Bild nicht verfügbar</translation>
    </message>
    <message>
        <source>Reset Corrections</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation>Wie Aufnahme</translation>
    </message>
    <message>
        <source>Incandescent</source>
        <translation>Glühlampe</translation>
    </message>
    <message>
        <source>Fluorescent</source>
        <translation>Leuchtstoff</translation>
    </message>
    <message>
        <source>Sunny</source>
        <translation>Sonnig</translation>
    </message>
    <message>
        <source>Cloudy</source>
        <translation>Bewölkt</translation>
    </message>
    <message>
        <source>Shady</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Blitz</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
<context>
    <name>RawEditorWindow</name>
    <message>
        <source>Vantelo RAW Editor</source>
        <translation>Vantelo RAW-Editor</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>Einstellungen s&amp;ynchronisieren</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Aktuelle Einstellungen auf alle folgenden Fotos anwenden</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>Einstellungen &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Aktuelle Einstellungen kopieren</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>Einstellungen &amp;einfügen</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Einstellungen auf das aktuelle Bild einfügen</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>RAW Editor</source>
        <translation>RAW-Editor</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aktuelle Einstellungen auf alle folgenden Fotos anwenden&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>You are opening RAW files. Would you like to develop them in the RAW Editor or open them with default settings?</source>
        <translation>Sie öffnen RAW-Dateien. Möchten Sie sie im RAW-Editor entwickeln oder mit den Standardeinstellungen öffnen?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Develop</source>
        <translation>Entwickeln</translation>
    </message>
    <message>
        <source>Remember this choice</source>
        <translation>Auswahl merken</translation>
    </message>
</context>
</TS>
