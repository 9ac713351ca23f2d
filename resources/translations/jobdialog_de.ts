<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>JobDialog</name>
    <message>
        <source>Session Configuration</source>
        <translation>Sitzungskonfiguration</translation>
    </message>
    <message>
        <source>Source Folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Perform job-based background averaging</source>
        <translation>Hintergründe über die Sitzung mitteln</translation>
    </message>
    <message>
        <source>Preset Group</source>
        <translation>Vorgabengruppe</translation>
    </message>
    <message>
        <source>Preset to apply</source>
        <translation>Anzuwendende Vorgabe</translation>
    </message>
    <message>
        <source>Output files</source>
        <translation>Korrigierte Dateien</translation>
    </message>
    <message>
        <source>Specify folder</source>
        <translation>Ordner angeben</translation>
    </message>
    <message>
        <source>Relative to input folder</source>
        <translation>Im Quellordner</translation>
    </message>
    <message>
        <source>Relative path cannot be empty!</source>
        <translation>Ordnername fehlt!</translation>
    </message>
    <message>
        <source>Overwrite original</source>
        <translation>Original überschreiben</translation>
    </message>
    <message>
        <source>Original files</source>
        <translation>Originaldateien</translation>
    </message>
    <message>
        <source>Move to specific folder</source>
        <translation>In einen Ordner verschieben</translation>
    </message>
    <message>
        <source>Delete original</source>
        <translation>Original löschen</translation>
    </message>
    <message>
        <source>Leave original in folder</source>
        <translation>Original im Ordner lassen</translation>
    </message>
    <message>
        <source>Enable 36Pix GreenScreen Upload after Corrections</source>
        <translation>Nach der Korrektur an 36Pix GreenScreen senden</translation>
    </message>
    <message>
        <source>New to 36Pix?</source>
        <translation>Neu bei 36Pix?</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>36Pix Username</source>
        <translation>36Pix-Benutzername</translation>
    </message>
    <message>
        <source>36Pix Password</source>
        <translation>36Pix-Passwort</translation>
    </message>
    <message>
        <source>Order ID:</source>
        <translation>Auftrag:</translation>
    </message>
    <message>
        <source>Unique Order ID</source>
        <translation>Auftragsnummer</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorität:</translation>
    </message>
    <message>
        <source>36Pix server:</source>
        <translation>36Pix-Server:</translation>
    </message>
    <message>
        <source>Edit custom server</source>
        <translation>Server bearbeiten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Korrigiert</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>Please enter your 36 Pix account info and Order ID</source>
        <translation>Bitte 36Pix-Konto und Auftragsnummer angeben</translation>
    </message>
    <message>
        <source>No credential store is available: the password is used for this session only.</source>
        <translation>Kein Schlüsselbund verfügbar: Das Passwort gilt nur für diese Sitzung.</translation>
    </message>
    <message>
        <source>You don't have write permissions for this folder.</source>
        <translation>Sie dürfen in diesen Ordner nicht schreiben.</translation>
    </message>
    <message>
        <source>Please select a different one.</source>
        <translation>Bitte wählen Sie einen anderen.</translation>
    </message>
    <message>
        <source>36Pix server</source>
        <translation>36Pix-Server</translation>
    </message>
    <message>
        <source>Enter custom 36Pix server</source>
        <translation>36Pix-Server eingeben</translation>
    </message>
    <message>
        <source>Select Source folder</source>
        <translation>Quellordner wählen</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Ordner wählen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Select Source folder</source>
        <translation>Quellordner wählen</translation>
    </message>
    <message>
        <source>This will terminate your current session.
Any unsaved changes will be lost.</source>
        <translation>Die aktuelle Sitzung wird beendet.
Nicht gespeicherte Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>Processing files...</source>
        <translation>Dateien werden verarbeitet...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) saved.</source>
        <translation>
            <numerusform>%n Foto gespeichert.</numerusform>
            <numerusform>%n Fotos gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n Foto nicht gespeichert.</numerusform>
            <numerusform>%n Fotos nicht gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n Foto übersprungen.</numerusform>
            <numerusform>%n Fotos übersprungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was asked to start a new job.</source>
        <translation>%1 wurde gebeten, einen neuen Auftrag zu starten.</translation>
    </message>
    <message>
        <source>Should %1 close the current job and open the new job?</source>
        <translation>Soll %1 den aktuellen Auftrag schließen und den neuen Auftrag öffnen?</translation>
    </message>
    <message>
        <source>Preset group requested in job manifest does not exist. </source>
        <translation>Die im Auftragsmanifest angeforderte Vorgabengruppe existiert nicht. </translation>
    </message>
    <message>
        <source>Preset requested in job manifest does not exist. </source>
        <translation>Die im Auftragsmanifest angeforderte Vorgabe existiert nicht. </translation>
    </message>
    <message>
        <source>Output folder requested in job manifest is not writable. </source>
        <translation>Der im Auftragsmanifest angeforderte Ausgabeordner ist nicht beschreibbar. </translation>
    </message>
    <message>
        <source>Backup folder requested in job manifest is not writable. </source>
        <translation>Der im Auftragsmanifest angeforderte Sicherungsordner ist nicht beschreibbar. </translation>
    </message>
    <message>
        <source>Failed to load job manifest:</source>
        <translation>Das Auftragsmanifest konnte nicht geladen werden:</translation>
    </message>
</context>
</TS>
