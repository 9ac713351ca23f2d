<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <translation>EYES</translation>
    </message>
    <message>
        <source>Auto Red-Eye</source>
        <translation>Auto Red-Eye</translation>
    </message>
    <message>
        <source>Eye Enhance</source>
        <translation>Eye Enhance</translation>
    </message>
    <message>
        <source>Eye Enlarge</source>
        <translation>Eye Enlarge</translation>
    </message>
    <message>
        <source>Dark Circles</source>
        <translation>Dark Circles</translation>
    </message>
    <message>
        <source>Catchlights</source>
        <translation>Catchlights</translation>
    </message>
    <message>
        <source>Umbrella</source>
        <translation>Umbrella</translation>
    </message>
    <message>
        <source>Ringlight</source>
        <translation>Ringlight</translation>
    </message>
    <message>
        <source>Softbox</source>
        <translation>Softbox</translation>
    </message>
    <message>
        <source>Beauty Dish</source>
        <translation>Beauty Dish</translation>
    </message>
    <message>
        <source>Outdoors</source>
        <translation>Outdoors</translation>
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
        <translation>FACE SELECTION</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select a face to zoom and pan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select a face to zoom and pan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Show &amp;&amp; Adjust Control Points</source>
        <translation>Show &amp;&amp; Adjust Control Points</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Face Detection</source>
        <translation>Face Detection</translation>
    </message>
    <message>
        <source>Reset Faces</source>
        <translation>Reset Faces</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click here, then click the left eye, then right eye in faces that were not automatically detected&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click here, then click the left eye, then right eye in faces that were not automatically detected&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Manually Add Face</source>
        <translation>Manually Add Face</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Click the left eye, then the right eye in a face that was not automatically detected.</source>
        <translation>Click the left eye, then the right eye in a face that was not automatically detected.</translation>
    </message>
    <message>
        <source>FACE SELECTION (%1 found)</source>
        <translation>FACE SELECTION (%1 found)</translation>
    </message>
    <message>
        <source>No faces detected</source>
        <translation>No faces detected</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Click the left eye, then the right eye in a face that was not automatically detected.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Click the left eye, then the right eye in a face that was not automatically detected.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>FACE</translation>
    </message>
    <message>
        <source>Face Contouring</source>
        <translation>Face Contouring</translation>
    </message>
    <message>
        <source>Teeth Whitening</source>
        <translation>Teeth Whitening</translation>
    </message>
    <message>
        <source>Lip Sharpening</source>
        <translation>Lip Sharpening</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Coarse</translation>
    </message>
</context>
<context>
    <name>FoundationWidget</name>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Pale</source>
        <translation>Pale</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Warm</translation>
    </message>
    <message>
        <source>Tan</source>
        <translation>Tan</translation>
    </message>
    <message>
        <source>Foundation</source>
        <translation>Foundation</translation>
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
        <translation>H</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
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
        <translation>MAKEUP</translation>
    </message>
    <message>
        <source>Skin Toning</source>
        <translation>Skin Toning</translation>
    </message>
    <message>
        <source>Toning Area</source>
        <translation>Toning Area</translation>
    </message>
    <message>
        <source>Foundation Color</source>
        <translation>Foundation Color</translation>
    </message>
    <message>
        <source>Blush</source>
        <translation>Blush</translation>
    </message>
    <message>
        <source>Blush Color</source>
        <translation>Blush Color</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Face Only</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Full Body</translation>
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
        <translation>SKIN</translation>
    </message>
    <message>
        <source>Vantely Smooth</source>
        <translation>Vantely Smooth</translation>
    </message>
    <message>
        <source>Smooth Area</source>
        <translation>Smooth Area</translation>
    </message>
    <message>
        <source>Smoothing Type</source>
        <translation>Smoothing Type</translation>
    </message>
    <message>
        <source>Blemish Removal</source>
        <translation>Blemish Removal</translation>
    </message>
    <message>
        <source>Infrared Removal</source>
        <translation>Infrared Removal</translation>
    </message>
    <message>
        <source>Shine Removal</source>
        <translation>Shine Removal</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Face Only</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Full Body</translation>
    </message>
    <message>
        <source>Subtle</source>
        <translation>Subtle</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Super Smooth</source>
        <translation>Super Smooth</translation>
    </message>
</context>
</TS>
