<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>LRMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Procesando archivos...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) could not be corrected and were left as they were.</source>
        <translation>
            <numerusform>%n foto no se pudo corregir y se dejó como estaba.</numerusform>
            <numerusform>%n fotos no se pudieron corregir y se dejaron como estaban.</numerusform>
        </translation>
    </message>
</context>
</TS>
