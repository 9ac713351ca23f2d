<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>DropNameCollisionDialog</name>
    <message>
        <source>Duplicated preset</source>
        <translation>Préréglage en double</translation>
    </message>
    <message>
        <source>There's a preset with the same name in that group. Overwrite the existing preset with the one you are dragging, or save this preset with a new name?</source>
        <translation>Ce groupe contient déjà un préréglage du même nom. Remplacer le préréglage existant par celui que vous faites glisser, ou enregistrer ce préréglage sous un nouveau nom ?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Renommer</translation>
    </message>
</context>
<context>
    <name>NewPresetDialog</name>
    <message>
        <source>Save preset</source>
        <translation>Enregistrer le préréglage</translation>
    </message>
    <message>
        <source>Preset Name:</source>
        <translation>Nom du préréglage :</translation>
    </message>
    <message>
        <source>Enter a preset name</source>
        <translation>Saisissez un nom de préréglage</translation>
    </message>
    <message>
        <source>Select a group or type a new group name:</source>
        <translation>Choisissez un groupe ou saisissez le nom d'un nouveau groupe :</translation>
    </message>
    <message>
        <source>Pick a preset group, or type a new group name here</source>
        <translation>Choisissez un groupe de préréglages, ou saisissez ici le nom d'un nouveau groupe</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icône</translation>
    </message>
    <message>
        <source>Describe this preset here (optional)</source>
        <translation>Décrivez ce préréglage ici (facultatif)</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Exporter vers l'API</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>Mes préréglages</translation>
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
        <translation>Formulaire</translation>
    </message>
</context>
<context>
    <name>PresetWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>PRESETS</source>
        <translation>PRÉRÉGLAGES</translation>
    </message>
    <message>
        <source>Browse presets visually</source>
        <translation>Parcourir les préréglages en vignettes</translation>
    </message>
    <message>
        <source>Browse presets in a list</source>
        <translation>Parcourir les préréglages en liste</translation>
    </message>
    <message>
        <source>Enter a group name</source>
        <translation>Saisissez un nom de groupe</translation>
    </message>
    <message>
        <source>+ Add or edit a preset</source>
        <translation>+ Ajouter ou modifier un préréglage</translation>
    </message>
    <message>
        <source>+ Add a group</source>
        <translation>+ Ajouter un groupe</translation>
    </message>
    <message>
        <source>Export Presets</source>
        <translation>Exporter les préréglages</translation>
    </message>
    <message>
        <source>Import Presets</source>
        <translation>Importer des préréglages</translation>
    </message>
    <message>
        <source>Buy More…</source>
        <translation>En acheter d'autres…</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>modifié</translation>
    </message>
    <message>
        <source>Export to file…</source>
        <translation>Exporter vers un fichier…</translation>
    </message>
    <message>
        <source>The presets could not be written to %1.</source>
        <translation>Les préréglages n'ont pas pu être écrits dans %1.</translation>
    </message>
    <message>
        <source>Import presets</source>
        <translation>Importer des préréglages</translation>
    </message>
    <message>
        <source>%1 holds no presets that can be read.</source>
        <translation>%1 ne contient aucun préréglage lisible.</translation>
    </message>
    <message>
        <source>Imported Presets</source>
        <translation>Préréglages importés</translation>
    </message>
</context>
<context>
    <name>ThumbnailWidget</name>
    <message>
        <source>Favorite</source>
        <translation>Favori</translation>
    </message>
</context>
</TS>