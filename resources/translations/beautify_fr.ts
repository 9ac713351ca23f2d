<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ColorSamplerWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>EyesWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>EYES</source>
        <translation>YEUX</translation>
    </message>
    <message>
        <source>Auto Red-Eye</source>
        <translation>Yeux rouges auto</translation>
    </message>
    <message>
        <source>Eye Enhance</source>
        <translation>Éclat des yeux</translation>
    </message>
    <message>
        <source>Eye Enlarge</source>
        <translation>Agrandir yeux</translation>
    </message>
    <message>
        <source>Dark Circles</source>
        <translation>Cernes</translation>
    </message>
    <message>
        <source>Catchlights</source>
        <translation>Reflets</translation>
    </message>
    <message>
        <source>Umbrella</source>
        <translation>Parapluie</translation>
    </message>
    <message>
        <source>Ringlight</source>
        <translation>Ring light</translation>
    </message>
    <message>
        <source>Softbox</source>
        <translation>Softbox</translation>
    </message>
    <message>
        <source>Beauty Dish</source>
        <translation>Beauty dish</translation>
    </message>
    <message>
        <source>Outdoors</source>
        <translation>Extérieur</translation>
    </message>
</context>
<context>
    <name>FaceSelectionWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>FACE SELECTION</source>
        <translation>SÉLECTION DES VISAGES</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select a face to zoom and pan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Choisissez un visage pour zoomer dessus&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Show &amp;&amp; Adjust Control Points</source>
        <translation>Afficher &amp;&amp; ajuster les points</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Montre les visages et les yeux trouvés par la détection automatique.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Face Detection</source>
        <translation>Détection des visages</translation>
    </message>
    <message>
        <source>Reset Faces</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click here, then click the left eye, then right eye in faces that were not automatically detected&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cliquez ici, puis l'œil gauche, puis l'œil droit d'un visage non détecté&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Manually Add Face</source>
        <translation>Ajouter un visage</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Click the left eye, then the right eye in a face that was not automatically detected.</source>
        <translation>Cliquez l'œil gauche, puis l'œil droit d'un visage qui n'a pas été détecté.</translation>
    </message>
    <message>
        <source>FACE SELECTION (%1 found)</source>
        <translation>VISAGES (%1 trouvés)</translation>
    </message>
    <message>
        <source>No faces detected</source>
        <translation>Aucun visage détecté</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Montre les visages et les yeux trouvés par la détection automatique.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Click the left eye, then the right eye in a face that was not automatically detected.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Cliquez l'œil gauche, puis l'œil droit d'un visage qui n'a pas été détecté.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>FaceWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>FACE</source>
        <translation>VISAGE</translation>
    </message>
    <message>
        <source>Face Contouring</source>
        <translation>Contour visage</translation>
    </message>
    <message>
        <source>Teeth Whitening</source>
        <translation>Dents blanches</translation>
    </message>
    <message>
        <source>Lip Sharpening</source>
        <translation>Lèvres nettes</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Gros</translation>
    </message>
</context>
<context>
    <name>FoundationWidget</name>
    <message>
        <source>White</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Pale</source>
        <translation>Pâle</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Chaud</translation>
    </message>
    <message>
        <source>Tan</source>
        <translation>Hâlé</translation>
    </message>
    <message>
        <source>Foundation</source>
        <translation>Fond de teint</translation>
    </message>
</context>
<context>
    <name>HsbColorWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>H</source>
        <translation>T</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>B</source>
        <translation>L</translation>
    </message>
</context>
<context>
    <name>MakeupWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>MAKEUP</source>
        <translation>MAQUILLAGE</translation>
    </message>
    <message>
        <source>Skin Toning</source>
        <translation>Teint</translation>
    </message>
    <message>
        <source>Toning Area</source>
        <translation>Zone du teint</translation>
    </message>
    <message>
        <source>Foundation Color</source>
        <translation>Teinte du fond</translation>
    </message>
    <message>
        <source>Blush</source>
        <translation>Blush</translation>
    </message>
    <message>
        <source>Blush Color</source>
        <translation>Couleur du blush</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Visage seul</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Corps entier</translation>
    </message>
</context>
<context>
    <name>SkinWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>SKIN</source>
        <translation>PEAU</translation>
    </message>
    <message>
        <source>Vantely Smooth</source>
        <translation>Lissage Vantely</translation>
    </message>
    <message>
        <source>Smooth Area</source>
        <translation>Zone lissée</translation>
    </message>
    <message>
        <source>Smoothing Type</source>
        <translation>Type de lissage</translation>
    </message>
    <message>
        <source>Blemish Removal</source>
        <translation>Imperfections</translation>
    </message>
    <message>
        <source>Infrared Removal</source>
        <translation>Anti-infrarouge</translation>
    </message>
    <message>
        <source>Shine Removal</source>
        <translation>Anti-brillance</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Visage seul</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Corps entier</translation>
    </message>
    <message>
        <source>Subtle</source>
        <translation>Léger</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Super Smooth</source>
        <translation>Très lisse</translation>
    </message>
</context>
</TS>
