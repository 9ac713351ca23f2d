<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>JobDialog</name>
    <message>
        <source>Session Configuration</source>
        <translation>Configuración de la sesión</translation>
    </message>
    <message>
        <source>Source Folder</source>
        <translation>Carpeta de origen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Incluir subcarpetas</translation>
    </message>
    <message>
        <source>Perform job-based background averaging</source>
        <translation>Promediar los fondos de toda la sesión</translation>
    </message>
    <message>
        <source>Preset Group</source>
        <translation>Grupo de ajustes</translation>
    </message>
    <message>
        <source>Preset to apply</source>
        <translation>Ajuste que aplicar</translation>
    </message>
    <message>
        <source>Output files</source>
        <translation>Archivos corregidos</translation>
    </message>
    <message>
        <source>Specify folder</source>
        <translation>Carpeta a elegir</translation>
    </message>
    <message>
        <source>Relative to input folder</source>
        <translation>Dentro de la carpeta de origen</translation>
    </message>
    <message>
        <source>Relative path cannot be empty!</source>
        <translation>¡Falta el nombre de la carpeta!</translation>
    </message>
    <message>
        <source>Overwrite original</source>
        <translation>Sustituir el original</translation>
    </message>
    <message>
        <source>Original files</source>
        <translation>Archivos originales</translation>
    </message>
    <message>
        <source>Move to specific folder</source>
        <translation>Mover a una carpeta</translation>
    </message>
    <message>
        <source>Delete original</source>
        <translation>Eliminar el original</translation>
    </message>
    <message>
        <source>Leave original in folder</source>
        <translation>Dejar el original en su carpeta</translation>
    </message>
    <message>
        <source>Enable 36Pix GreenScreen Upload after Corrections</source>
        <translation>Enviar a 36Pix GreenScreen tras corregir</translation>
    </message>
    <message>
        <source>New to 36Pix?</source>
        <translation>¿Nuevo en 36Pix?</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>36Pix Username</source>
        <translation>Usuario de 36Pix</translation>
    </message>
    <message>
        <source>36Pix Password</source>
        <translation>Contraseña de 36Pix</translation>
    </message>
    <message>
        <source>Order ID:</source>
        <translation>Pedido:</translation>
    </message>
    <message>
        <source>Unique Order ID</source>
        <translation>N.º de pedido</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Prioridad:</translation>
    </message>
    <message>
        <source>36Pix server:</source>
        <translation>Servidor de 36Pix:</translation>
    </message>
    <message>
        <source>Edit custom server</source>
        <translation>Editar el servidor</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corregidas</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originales</translation>
    </message>
    <message>
        <source>Please enter your 36 Pix account info and Order ID</source>
        <translation>Introduzca su cuenta de 36Pix y el número de pedido</translation>
    </message>
    <message>
        <source>No credential store is available: the password is used for this session only.</source>
        <translation>No hay llavero disponible: la contraseña solo se usa en esta sesión.</translation>
    </message>
    <message>
        <source>You don't have write permissions for this folder.</source>
        <translation>No tiene permiso de escritura en esta carpeta.</translation>
    </message>
    <message>
        <source>Please select a different one.</source>
        <translation>Elija otra.</translation>
    </message>
    <message>
        <source>36Pix server</source>
        <translation>Servidor de 36Pix</translation>
    </message>
    <message>
        <source>Enter custom 36Pix server</source>
        <translation>Introduzca el servidor de 36Pix</translation>
    </message>
    <message>
        <source>Select Source folder</source>
        <translation>Elegir la carpeta de origen</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Elegir una carpeta</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Select Source folder</source>
        <translation>Elegir la carpeta de origen</translation>
    </message>
    <message>
        <source>This will terminate your current session.
Any unsaved changes will be lost.</source>
        <translation>La sesión actual terminará.
Se perderán los cambios no guardados.</translation>
    </message>
    <message>
        <source>Processing files...</source>
        <translation>Procesando archivos...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) saved.</source>
        <translation>
            <numerusform>%n foto guardada.</numerusform>
            <numerusform>%n fotos guardadas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n foto sin guardar.</numerusform>
            <numerusform>%n fotos sin guardar.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n foto omitida.</numerusform>
            <numerusform>%n fotos omitidas.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was asked to start a new job.</source>
        <translation>Se ha pedido a %1 que inicie un nuevo trabajo.</translation>
    </message>
    <message>
        <source>Should %1 close the current job and open the new job?</source>
        <translation>¿Debe %1 cerrar el trabajo actual y abrir el nuevo?</translation>
    </message>
    <message>
        <source>Preset group requested in job manifest does not exist. </source>
        <translation>El grupo de ajustes predefinidos que pide el manifiesto del trabajo no existe. </translation>
    </message>
    <message>
        <source>Preset requested in job manifest does not exist. </source>
        <translation>El ajuste predefinido que pide el manifiesto del trabajo no existe. </translation>
    </message>
    <message>
        <source>Output folder requested in job manifest is not writable. </source>
        <translation>No se puede escribir en la carpeta de salida que pide el manifiesto del trabajo. </translation>
    </message>
    <message>
        <source>Backup folder requested in job manifest is not writable. </source>
        <translation>No se puede escribir en la carpeta de copia que pide el manifiesto del trabajo. </translation>
    </message>
    <message>
        <source>Failed to load job manifest:</source>
        <translation>No se pudo cargar el manifiesto del trabajo:</translation>
    </message>
</context>
</TS>
