<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>RAWAdjustmentsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RÉGLAGES RAW</translation>
    </message>
    <message>
        <source>Reprocess RAW File</source>
        <translation>Retraiter le fichier RAW</translation>
    </message>
    <message>
        <source>Reprocess All RAW Files</source>
        <translation>Retraiter tous les fichiers RAW</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Correction d'objectif</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>appareil non identifié</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>objectif non identifié</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>Réglages RAW non disponibles pour cette image</translation>
    </message>
    <message>
        <source>Action to take when loading RAW files:</source>
        <translation>Action à l'ouverture de fichiers RAW :</translation>
    </message>
    <message>
        <source>Open in RAW Editor</source>
        <translation>Ouvrir dans l'éditeur RAW</translation>
    </message>
    <message>
        <source>Open in Vantelo</source>
        <translation>Ouvrir dans Vantelo</translation>
    </message>
    <message>
        <source>Ask when I open RAW files</source>
        <translation>Demander à l'ouverture de fichiers RAW</translation>
    </message>
</context>
<context>
    <name>RAWWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RÉGLAGES RAW</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>Highlight Recovery</source>
        <translation>Hautes lumières</translation>
    </message>
    <message>
        <source>Fill Light</source>
        <translation>Débouchage</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>Balance des blancs</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp.</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Correction d'objectif</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>appareil non identifié</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>objectif non identifié</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>Réglages RAW non disponibles pour cette image</translation>
    </message>
    <message>
        <source>Reset Corrections</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation>Telle que prise</translation>
    </message>
    <message>
        <source>Incandescent</source>
        <translation>Incandescent</translation>
    </message>
    <message>
        <source>Fluorescent</source>
        <translation>Fluorescent</translation>
    </message>
    <message>
        <source>Sunny</source>
        <translation>Ensoleillé</translation>
    </message>
    <message>
        <source>Cloudy</source>
        <translation>Nuageux</translation>
    </message>
    <message>
        <source>Shady</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
</context>
<context>
    <name>RawEditorWindow</name>
    <message>
        <source>Vantelo RAW Editor</source>
        <translation>Éditeur RAW Vantelo</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>S&amp;ynchroniser les réglages</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Appliquer ces réglages à toutes les photos suivantes</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>&amp;Copier les réglages</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Copier les réglages actuels</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>Co&amp;ller les réglages</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Coller les réglages sur l'image actuelle</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>RAW Editor</source>
        <translation>Éditeur RAW</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Synchroniser</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Synchroniser</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Appliquer ces réglages à toutes les photos suivantes&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>You are opening RAW files. Would you like to develop them in the RAW Editor or open them with default settings?</source>
        <translation>Vous ouvrez des fichiers RAW. Voulez-vous les développer dans l'éditeur RAW ou les ouvrir avec les réglages par défaut ?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Develop</source>
        <translation>Développer</translation>
    </message>
    <message>
        <source>Remember this choice</source>
        <translation>Mémoriser ce choix</translation>
    </message>
</context>
</TS>
