<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LRMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Dateien werden verarbeitet...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) could not be corrected and were left as they were.</source>
        <translation>
            <numerusform>%n Foto konnte nicht korrigiert werden und blieb unverändert.</numerusform>
            <numerusform>%n Fotos konnten nicht korrigiert werden und blieben unverändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n Foto hat nicht gespeicherte Änderungen.</numerusform>
            <numerusform>%n Fotos haben nicht gespeicherte Änderungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save the changes before closing?</source>
        <translation>Änderungen vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Don't save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>
