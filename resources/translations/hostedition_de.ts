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
</context>
</TS>
