<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ColorWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COULEUR</translation>
    </message>
    <message>
        <source>Color Restore</source>
        <translation>Restauration</translation>
    </message>
    <message>
        <source>Color Vibrancy</source>
        <translation>Vivacité</translation>
    </message>
    <message>
        <source>Fidelity</source>
        <translation>Fidélité</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Vif</translation>
    </message>
    <message>
        <source>Tint Correction</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>No tint detected.</source>
        <translation>Aucune teinte détectée.</translation>
    </message>
    <message>
        <source>Tint has been detected</source>
        <translation>Une teinte a été détectée</translation>
    </message>
    <message>
        <source>Sky Enhance</source>
        <translation>Ciel</translation>
    </message>
    <message>
        <source>Foliage Enhance</source>
        <translation>Feuillage</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Stronger</source>
        <translation>Plus fort</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
</context>
<context>
    <name>DetailsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>DETAILS</source>
        <translation>DÉTAILS</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Bruit</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>No noise has been detected.</source>
        <translation>Aucun bruit détecté.</translation>
    </message>
    <message>
        <source>Noise has been detected.</source>
        <translation>Du bruit a été détecté.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Nuit</translation>
    </message>
    <message>
        <source>Camera Phone</source>
        <translation>Téléphone</translation>
    </message>
    <message>
        <source>Strongest</source>
        <translation>Le plus fort</translation>
    </message>
</context>
<context>
    <name>PreprocessWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>PREPROCESSING</source>
        <translation>PRÉTRAITEMENT</translation>
    </message>
    <message>
        <source>Restivo</source>
        <translation>Restivo</translation>
    </message>
    <message>
        <source>Exposure Value</source>
        <translation>Valeur EV</translation>
    </message>
    <message>
        <source>Neutral Density</source>
        <translation>Densité neutre</translation>
    </message>
    <message>
        <source>Corrective Filter</source>
        <translation>Filtre correctif</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
</context>
<context>
    <name>FinishingToolsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>FINISHING TOOLS</source>
        <translation>FINITIONS</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Mélange</translation>
    </message>
    <message>
        <source>Color Temp</source>
        <translation>Température</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Hautes lum.</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Ombres</translation>
    </message>
    <message>
        <source>Whites</source>
        <translation>Blancs</translation>
    </message>
    <message>
        <source>Blacks</source>
        <translation>Noirs</translation>
    </message>
    <message>
        <source>Vibrance</source>
        <translation>Vibrance</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
</context>
<context>
    <name>QuickCorrectWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>QUICK CORRECTIONS</source>
        <translation>CORRECTIONS RAPIDES</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>SKIP</source>
        <translation>PASSER</translation>
    </message>
    <message>
        <source>SYNC</source>
        <translation>SYNCHRO</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>COPIER</translation>
    </message>
    <message>
        <source>PASTE</source>
        <translation>COLLER</translation>
    </message>
</context>
</TS>
