<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
        <translation>AUGEN</translation>
    </message>
    <message>
        <source>Auto Red-Eye</source>
        <translation>Rote Augen auto</translation>
    </message>
    <message>
        <source>Eye Enhance</source>
        <translation>Augen betonen</translation>
    </message>
    <message>
        <source>Eye Enlarge</source>
        <translation>Augen größer</translation>
    </message>
    <message>
        <source>Dark Circles</source>
        <translation>Augenringe</translation>
    </message>
    <message>
        <source>Catchlights</source>
        <translation>Glanzlichter</translation>
    </message>
    <message>
        <source>Umbrella</source>
        <translation>Schirm</translation>
    </message>
    <message>
        <source>Ringlight</source>
        <translation>Ringlicht</translation>
    </message>
    <message>
        <source>Softbox</source>
        <translation>Softbox</translation>
    </message>
    <message>
        <source>Beauty Dish</source>
        <translation>Beauty-Dish</translation>
    </message>
    <message>
        <source>Outdoors</source>
        <translation>Außen</translation>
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
        <translation>GESICHTERAUSWAHL</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select a face to zoom and pan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Gesicht wählen, um es heranzuzoomen&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Show &amp;&amp; Adjust Control Points</source>
        <translation>Punkte zeigen &amp;&amp; anpassen</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Zeigt die von der automatischen Erkennung gefundenen Gesichter und Augen.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Face Detection</source>
        <translation>Gesichtserkennung</translation>
    </message>
    <message>
        <source>Reset Faces</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click here, then click the left eye, then right eye in faces that were not automatically detected&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Hier klicken, dann das linke und danach das rechte Auge eines nicht erkannten Gesichts&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Manually Add Face</source>
        <translation>Gesicht hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Click the left eye, then the right eye in a face that was not automatically detected.</source>
        <translation>Klicken Sie das linke, dann das rechte Auge eines nicht erkannten Gesichts an.</translation>
    </message>
    <message>
        <source>FACE SELECTION (%1 found)</source>
        <translation>GESICHTER (%1 gefunden)</translation>
    </message>
    <message>
        <source>No faces detected</source>
        <translation>Keine Gesichter erkannt</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Zeigt die von der automatischen Erkennung gefundenen Gesichter und Augen.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Click the left eye, then the right eye in a face that was not automatically detected.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Klicken Sie das linke, dann das rechte Auge eines nicht erkannten Gesichts an.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>GESICHT</translation>
    </message>
    <message>
        <source>Face Contouring</source>
        <translation>Gesichtskontur</translation>
    </message>
    <message>
        <source>Teeth Whitening</source>
        <translation>Zahnaufhellung</translation>
    </message>
    <message>
        <source>Lip Sharpening</source>
        <translation>Lippen schärfen</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fein</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Grob</translation>
    </message>
</context>
<context>
    <name>FoundationWidget</name>
    <message>
        <source>White</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Pale</source>
        <translation>Blass</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Warm</translation>
    </message>
    <message>
        <source>Tan</source>
        <translation>Gebräunt</translation>
    </message>
    <message>
        <source>Foundation</source>
        <translation>Grundierung</translation>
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
        <translation>F</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>B</source>
        <translation>H</translation>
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
        <translation>MAKE-UP</translation>
    </message>
    <message>
        <source>Skin Toning</source>
        <translation>Hauttönung</translation>
    </message>
    <message>
        <source>Toning Area</source>
        <translation>Tönungsbereich</translation>
    </message>
    <message>
        <source>Foundation Color</source>
        <translation>Grundierungsfarbe</translation>
    </message>
    <message>
        <source>Blush</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Blush Color</source>
        <translation>Rougefarbe</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Nur Gesicht</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Ganzer Körper</translation>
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
        <translation>HAUT</translation>
    </message>
    <message>
        <source>Vantely Smooth</source>
        <translation>Vantely-Glättung</translation>
    </message>
    <message>
        <source>Smooth Area</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Smoothing Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Blemish Removal</source>
        <translation>Makel entfernen</translation>
    </message>
    <message>
        <source>Infrared Removal</source>
        <translation>Anti-Infrarot</translation>
    </message>
    <message>
        <source>Shine Removal</source>
        <translation>Glanz entfernen</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Nur Gesicht</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Ganzer Körper</translation>
    </message>
    <message>
        <source>Subtle</source>
        <translation>Dezent</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Super Smooth</source>
        <translation>Sehr glatt</translation>
    </message>
</context>
</TS>
