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
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n photo a des modifications non enregistrées.</numerusform>
            <numerusform>%n photos ont des modifications non enregistrées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save the changes before closing?</source>
        <translation>Enregistrer les modifications avant de fermer ?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Don't save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
</TS>
