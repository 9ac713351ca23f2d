<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>GraduatedFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>GRADUATED FILTER</source>
        <translation>FILTRE DÉGRADÉ</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Mélange</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Forme</translation>
    </message>
    <message>
        <source>Radial Gradient</source>
        <translation>Dégradé radial</translation>
    </message>
    <message>
        <source>Linear Gradient</source>
        <translation>Dégradé linéaire</translation>
    </message>
    <message>
        <source>Place Center</source>
        <translation>Placer le centre</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Feather</source>
        <translation>Contour</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>INSIDE</source>
        <translation>INTÉRIEUR</translation>
    </message>
    <message>
        <source>OUTSIDE</source>
        <translation>EXTÉRIEUR</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>HAUT</translation>
    </message>
    <message>
        <source>BOTTOM</source>
        <translation>BAS</translation>
    </message>
    <message>
        <source>Swap settings on layers, and select the other layer</source>
        <translation>Échanger les réglages des deux côtés et sélectionner l’autre côté</translation>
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
        <source>Color Vibrance</source>
        <translation>Vibrance</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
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
        <source>Look not installed</source>
        <translation>Look non installé</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Heavy Portrait Vignette</source>
        <translation>Vignette portrait forte</translation>
    </message>
    <message>
        <source>Light Portrait Vignette</source>
        <translation>Vignette portrait légère</translation>
    </message>
    <message>
        <source>Brighten Edges Vignette</source>
        <translation>Vignette bords éclaircis</translation>
    </message>
    <message>
        <source>Edge Depth Vignette</source>
        <translation>Vignette bords profonds</translation>
    </message>
    <message>
        <source>Center Boost Vignette</source>
        <translation>Vignette centre renforcé</translation>
    </message>
    <message>
        <source>Reset Vignette</source>
        <translation>Vignette neutre</translation>
    </message>
    <message>
        <source>Blue Sky Field Gradient</source>
        <translation>Dégradé ciel bleu</translation>
    </message>
    <message>
        <source>Desert Landscape Gradient</source>
        <translation>Dégradé paysage désertique</translation>
    </message>
    <message>
        <source>Amber Field Gradient</source>
        <translation>Dégradé champ ambré</translation>
    </message>
    <message>
        <source>Waterfront Gradient</source>
        <translation>Dégradé bord de l’eau</translation>
    </message>
    <message>
        <source>Shadow Floor Gradient</source>
        <translation>Dégradé sol ombré</translation>
    </message>
    <message>
        <source>Reset Linear Gradient</source>
        <translation>Dégradé linéaire neutre</translation>
    </message>
</context>
</TS>
