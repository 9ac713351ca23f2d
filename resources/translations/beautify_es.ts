<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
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
        <translation>OJOS</translation>
    </message>
    <message>
        <source>Auto Red-Eye</source>
        <translation>Ojos rojos auto</translation>
    </message>
    <message>
        <source>Eye Enhance</source>
        <translation>Realzar ojos</translation>
    </message>
    <message>
        <source>Eye Enlarge</source>
        <translation>Agrandar ojos</translation>
    </message>
    <message>
        <source>Dark Circles</source>
        <translation>Ojeras</translation>
    </message>
    <message>
        <source>Catchlights</source>
        <translation>Reflejos</translation>
    </message>
    <message>
        <source>Umbrella</source>
        <translation>Paraguas</translation>
    </message>
    <message>
        <source>Ringlight</source>
        <translation>Anillo de luz</translation>
    </message>
    <message>
        <source>Softbox</source>
        <translation>Caja de luz</translation>
    </message>
    <message>
        <source>Beauty Dish</source>
        <translation>Plato de belleza</translation>
    </message>
    <message>
        <source>Outdoors</source>
        <translation>Exterior</translation>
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
        <translation>SELECCIÓN DE CARAS</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select a face to zoom and pan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Elija una cara para ampliarla&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Show &amp;&amp; Adjust Control Points</source>
        <translation>Mostrar &amp;&amp; ajustar puntos</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Muestra las caras y los ojos que encontró la detección automática.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Face Detection</source>
        <translation>Detección de caras</translation>
    </message>
    <message>
        <source>Reset Faces</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click here, then click the left eye, then right eye in faces that were not automatically detected&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Haga clic aquí, luego en el ojo izquierdo y después en el derecho de una cara no detectada&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Manually Add Face</source>
        <translation>Añadir cara</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Click the left eye, then the right eye in a face that was not automatically detected.</source>
        <translation>Haga clic en el ojo izquierdo y luego en el derecho de una cara que no se detectó.</translation>
    </message>
    <message>
        <source>FACE SELECTION (%1 found)</source>
        <translation>CARAS (%1 halladas)</translation>
    </message>
    <message>
        <source>No faces detected</source>
        <translation>No se detectaron caras</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Shows the faces and eyes found by the automatic face detection.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Muestra las caras y los ojos que encontró la detección automática.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Click the left eye, then the right eye in a face that was not automatically detected.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br&gt;Haga clic en el ojo izquierdo y luego en el derecho de una cara que no se detectó.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>CARA</translation>
    </message>
    <message>
        <source>Face Contouring</source>
        <translation>Contorno facial</translation>
    </message>
    <message>
        <source>Teeth Whitening</source>
        <translation>Blanqueo dental</translation>
    </message>
    <message>
        <source>Lip Sharpening</source>
        <translation>Enfoque labios</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fino</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medio</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Grueso</translation>
    </message>
</context>
<context>
    <name>FoundationWidget</name>
    <message>
        <source>White</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Pale</source>
        <translation>Pálido</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Cálido</translation>
    </message>
    <message>
        <source>Tan</source>
        <translation>Bronceado</translation>
    </message>
    <message>
        <source>Foundation</source>
        <translation>Base</translation>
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
        <translation>MAQUILLAJE</translation>
    </message>
    <message>
        <source>Skin Toning</source>
        <translation>Tono de piel</translation>
    </message>
    <message>
        <source>Toning Area</source>
        <translation>Zona del tono</translation>
    </message>
    <message>
        <source>Foundation Color</source>
        <translation>Color de base</translation>
    </message>
    <message>
        <source>Blush</source>
        <translation>Colorete</translation>
    </message>
    <message>
        <source>Blush Color</source>
        <translation>Color del colorete</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Solo la cara</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Cuerpo entero</translation>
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
        <translation>PIEL</translation>
    </message>
    <message>
        <source>Vantely Smooth</source>
        <translation>Suave Vantely</translation>
    </message>
    <message>
        <source>Smooth Area</source>
        <translation>Zona suavizada</translation>
    </message>
    <message>
        <source>Smoothing Type</source>
        <translation>Tipo de suavizado</translation>
    </message>
    <message>
        <source>Blemish Removal</source>
        <translation>Imperfecciones</translation>
    </message>
    <message>
        <source>Infrared Removal</source>
        <translation>Infrarrojo</translation>
    </message>
    <message>
        <source>Shine Removal</source>
        <translation>Eliminar brillos</translation>
    </message>
    <message>
        <source>Face Only</source>
        <translation>Solo la cara</translation>
    </message>
    <message>
        <source>Full Body</source>
        <translation>Cuerpo entero</translation>
    </message>
    <message>
        <source>Subtle</source>
        <translation>Sutil</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Super Smooth</source>
        <translation>Muy suave</translation>
    </message>
</context>
</TS>
