<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>LRMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Traitement des fichiers...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) could not be corrected and were left as they were.</source>
        <translation>
            <numerusform>%n photo n'a pas pu être corrigée et reste inchangée.</numerusform>
            <numerusform>%n photos n'ont pas pu être corrigées et restent inchangées.</numerusform>
        </translation>
    </message>
</context>
</TS>
