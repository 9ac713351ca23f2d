<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n foto tiene cambios sin guardar.</numerusform>
            <numerusform>%n fotos tienen cambios sin guardar.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save the changes before closing?</source>
        <translation>¿Guardar los cambios antes de cerrar?</translation>
    </message>
    <message>
        <source>Don't save</source>
        <translation>No guardar</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be opened:</source>
        <translation>
            <numerusform>No se pudo abrir %n archivo:</numerusform>
            <numerusform>No se pudieron abrir %n archivos:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Acerca de</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Abrir...</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>S&amp;incronizar ajustes</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Aplicar los ajustes actuales a las fotos restantes</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>&amp;Copiar ajustes</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Copiar los ajustes actuales</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>&amp;Pegar ajustes</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Pegar los ajustes en la imagen actual</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Imprimir...</translation>
    </message>
    <message>
        <source>&amp;Single View</source>
        <translation>Vista &amp;simple</translation>
    </message>
    <message>
        <source>&amp;Dual View</source>
        <translation>Vista &amp;doble</translation>
    </message>
    <message>
        <source>&amp;First Image</source>
        <translation>&amp;Primera imagen</translation>
    </message>
    <message>
        <source>&amp;Previous Image</source>
        <translation>Imagen &amp;anterior</translation>
    </message>
    <message>
        <source>&amp;Next Image</source>
        <translation>Imagen &amp;siguiente</translation>
    </message>
    <message>
        <source>&amp;Last Image</source>
        <translation>&amp;Última imagen</translation>
    </message>
    <message>
        <source>User &amp;Manual</source>
        <translation>&amp;Manual del usuario</translation>
    </message>
    <message>
        <source>Get &amp;Support</source>
        <translation>Obtener &amp;soporte</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Save current files</source>
        <translation>Guardar los archivos actuales</translation>
    </message>
    <message>
        <source>S&amp;ave As...</source>
        <translation>Guardar &amp;como...</translation>
    </message>
    <message>
        <source>Save current files without using default settings</source>
        <translation>Guardar los archivos actuales sin los ajustes predeterminados</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>C&amp;lose All</source>
        <translation>Cerrar &amp;todo</translation>
    </message>
    <message>
        <source>Face, Blink, Smile Detection</source>
        <translation>Detección de caras, parpadeos y sonrisas</translation>
    </message>
    <message>
        <source>Sa&amp;ve All</source>
        <translation>Guardar t&amp;odo</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Exportar a la API</translation>
    </message>
    <message>
        <source>&amp;Six-Up View</source>
        <translation>Vista de &amp;seis</translation>
    </message>
    <message>
        <source>Save and &amp;Close</source>
        <translation>Guardar y &amp;cerrar</translation>
    </message>
    <message>
        <source>Save and Close</source>
        <translation>Guardar y cerrar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cambiar a la vista de una imagen&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Dual Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cambiar a la vista doble&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view, reset zoom and the Before/After handle position&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cambiar a la vista de una imagen y restablecer el zoom y el control Antes/Después&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Aprender</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Guardar todo</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>NAVIGATOR</source>
        <translation>NAVEGADOR</translation>
    </message>
    <message>
        <source>Zoom percent</source>
        <translation>Porcentaje de zoom</translation>
    </message>
    <message>
        <source>AUTO COLLAPSE ADJUSTMENT PANELS</source>
        <translation>PLEGAR AUTOMÁTICAMENTE LOS PANELES</translation>
    </message>
    <message>
        <source>Undo the last action</source>
        <translation>Deshacer la última acción</translation>
    </message>
    <message>
        <source>Redo the last action</source>
        <translation>Rehacer la última acción</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aplicar los ajustes actuales a las fotos restantes&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>loading..</source>
        <translation>cargando..</translation>
    </message>
    <message>
        <source>loading...</source>
        <translation>cargando...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Open Pellumo</source>
        <translation>Abrir Pellumo</translation>
    </message>
    <message>
        <source>&lt;P&gt;Click to open Pellumo to check for updates or browse other products&lt;/p&gt;</source>
        <translation>&lt;P&gt;Haga clic para abrir Pellumo, buscar actualizaciones o ver otros productos&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edición</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>Vantelo Tessara V3</source>
        <translation>Vantelo Tessara V3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>About v:</source>
        <translation>Acerca de v:</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Files are in unsupported format, the application will close</source>
        <translation>Los archivos tienen un formato no compatible, la aplicación se cerrará</translation>
    </message>
    <message>
        <source>One or more files are in unsupported format</source>
        <translation>Uno o más archivos tienen un formato no compatible</translation>
    </message>
    <message>
        <source>Supported files formats are: </source>
        <translation>Los formatos compatibles son: </translation>
    </message>
    <message>
        <source>No preset could be loaded, the application will close</source>
        <translation>No se pudo cargar ningún ajuste preestablecido, la aplicación se cerrará</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Seleccione uno o más archivos para abrir</translation>
    </message>
    <message numerus="yes">
        <source>Next Image(s)</source>
        <translation>
            <numerusform>Imagen siguiente</numerusform>
            <numerusform>Imágenes siguientes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previous Image(s)</source>
        <translation>
            <numerusform>Imagen anterior</numerusform>
            <numerusform>Imágenes anteriores</numerusform>
        </translation>
    </message>
    <message>
        <source>MainWindow/RawAdjustmentsWidget</source>
        <translation>MainWindow/RawAdjustmentsWidget</translation>
    </message>
    <message>
        <source>MainWindow/aboutButton</source>
        <translation>MainWindow/aboutButton</translation>
    </message>
    <message>
        <source>MainWindow/applyButton</source>
        <translation>MainWindow/applyButton</translation>
    </message>
    <message>
        <source>MainWindow/autoCollapseButton</source>
        <translation>MainWindow/autoCollapseButton</translation>
    </message>
    <message>
        <source>MainWindow/autoCollapseGroupBox</source>
        <translation>MainWindow/autoCollapseGroupBox</translation>
    </message>
    <message>
        <source>MainWindow/cancelButton</source>
        <translation>MainWindow/cancelButton</translation>
    </message>
    <message>
        <source>MainWindow/centralwidget</source>
        <translation>MainWindow/centralwidget</translation>
    </message>
    <message>
        <source>MainWindow/clippingWarningButton</source>
        <translation>MainWindow/clippingWarningButton</translation>
    </message>
    <message>
        <source>MainWindow/closeAndSaveButton</source>
        <translation>MainWindow/closeAndSaveButton</translation>
    </message>
    <message>
        <source>MainWindow/colorWidget</source>
        <translation>MainWindow/colorWidget</translation>
    </message>
    <message>
        <source>MainWindow/cropWidget</source>
        <translation>MainWindow/cropWidget</translation>
    </message>
    <message>
        <source>MainWindow/detailsWidget</source>
        <translation>MainWindow/detailsWidget</translation>
    </message>
    <message>
        <source>MainWindow/doubleViewButton</source>
        <translation>MainWindow/doubleViewButton</translation>
    </message>
    <message>
        <source>MainWindow/eyesWidget</source>
        <translation>MainWindow/eyesWidget</translation>
    </message>
    <message>
        <source>MainWindow/faceSelectionWidget</source>
        <translation>MainWindow/faceSelectionWidget</translation>
    </message>
    <message>
        <source>MainWindow/faceWidget</source>
        <translation>MainWindow/faceWidget</translation>
    </message>
    <message>
        <source>MainWindow/filmStripWidget</source>
        <translation>MainWindow/filmStripWidget</translation>
    </message>
    <message>
        <source>MainWindow/finishingToolsWidget</source>
        <translation>MainWindow/finishingToolsWidget</translation>
    </message>
    <message>
        <source>MainWindow/graduatedFilterWidget</source>
        <translation>MainWindow/graduatedFilterWidget</translation>
    </message>
    <message>
        <source>MainWindow/groupBox</source>
        <translation>MainWindow/groupBox</translation>
    </message>
    <message>
        <source>MainWindow/groupBox_7</source>
        <translation>MainWindow/groupBox_7</translation>
    </message>
    <message>
        <source>MainWindow/histogram</source>
        <translation>MainWindow/histogram</translation>
    </message>
    <message>
        <source>MainWindow/homeScreen</source>
        <translation>MainWindow/homeScreen</translation>
    </message>
    <message>
        <source>MainWindow/jobPostprocessingWidget</source>
        <translation>MainWindow/jobPostprocessingWidget</translation>
    </message>
    <message>
        <source>MainWindow/label</source>
        <translation>MainWindow/label</translation>
    </message>
    <message>
        <source>MainWindow/learnButton</source>
        <translation>MainWindow/learnButton</translation>
    </message>
    <message>
        <source>MainWindow/leftToolBarToggle</source>
        <translation>MainWindow/leftToolBarToggle</translation>
    </message>
    <message>
        <source>MainWindow/left_toolbar</source>
        <translation>MainWindow/left_toolbar</translation>
    </message>
    <message>
        <source>MainWindow/looksViewWidget</source>
        <translation>MainWindow/looksViewWidget</translation>
    </message>
    <message>
        <source>MainWindow/looksWidget</source>
        <translation>MainWindow/looksWidget</translation>
    </message>
    <message>
        <source>MainWindow/makeupWidget</source>
        <translation>MainWindow/makeupWidget</translation>
    </message>
    <message>
        <source>MainWindow/menuEdit</source>
        <translation>MainWindow/menuEdit</translation>
    </message>
    <message>
        <source>MainWindow/menuFile</source>
        <translation>MainWindow/menuFile</translation>
    </message>
    <message>
        <source>MainWindow/menuHelp</source>
        <translation>MainWindow/menuHelp</translation>
    </message>
    <message>
        <source>MainWindow/menuView</source>
        <translation>MainWindow/menuView</translation>
    </message>
    <message>
        <source>MainWindow/menubar</source>
        <translation>MainWindow/menubar</translation>
    </message>
    <message>
        <source>MainWindow/nUpViewButton</source>
        <translation>MainWindow/nUpViewButton</translation>
    </message>
    <message>
        <source>MainWindow/navGroupBox</source>
        <translation>MainWindow/navGroupBox</translation>
    </message>
    <message>
        <source>MainWindow/navGroupView</source>
        <translation>MainWindow/navGroupView</translation>
    </message>
    <message>
        <source>MainWindow/navigator</source>
        <translation>MainWindow/navigator</translation>
    </message>
    <message>
        <source>MainWindow/openFileBrowser</source>
        <translation>MainWindow/openFileBrowser</translation>
    </message>
    <message>
        <source>MainWindow/pageGridView</source>
        <translation>MainWindow/pageGridView</translation>
    </message>
    <message>
        <source>MainWindow/plxButtonMainwindow</source>
        <translation>MainWindow/plxButtonMainwindow</translation>
    </message>
    <message>
        <source>MainWindow/preprocessWidget</source>
        <translation>MainWindow/preprocessWidget</translation>
    </message>
    <message>
        <source>MainWindow/presetCarousel</source>
        <translation>MainWindow/presetCarousel</translation>
    </message>
    <message>
        <source>MainWindow/presetWidget</source>
        <translation>MainWindow/presetWidget</translation>
    </message>
    <message>
        <source>MainWindow/progressLabel</source>
        <translation>MainWindow/progressLabel</translation>
    </message>
    <message>
        <source>MainWindow/pushButton</source>
        <translation>MainWindow/pushButton</translation>
    </message>
    <message>
        <source>MainWindow/quickCorrectWidget</source>
        <translation>MainWindow/quickCorrectWidget</translation>
    </message>
    <message>
        <source>MainWindow/redoButton</source>
        <translation>MainWindow/redoButton</translation>
    </message>
    <message>
        <source>MainWindow/rightToolBarToggle</source>
        <translation>MainWindow/rightToolBarToggle</translation>
    </message>
    <message>
        <source>MainWindow/rightToolbarScrollArea</source>
        <translation>MainWindow/rightToolbarScrollArea</translation>
    </message>
    <message>
        <source>MainWindow/rightToolbarScrollAreaContents</source>
        <translation>MainWindow/rightToolbarScrollAreaContents</translation>
    </message>
    <message>
        <source>MainWindow/right_toolbar</source>
        <translation>MainWindow/right_toolbar</translation>
    </message>
    <message>
        <source>MainWindow/saveAllButton</source>
        <translation>MainWindow/saveAllButton</translation>
    </message>
    <message>
        <source>MainWindow/showButton</source>
        <translation>MainWindow/showButton</translation>
    </message>
    <message>
        <source>MainWindow/singleViewButton</source>
        <translation>MainWindow/singleViewButton</translation>
    </message>
    <message>
        <source>MainWindow/skinWidget</source>
        <translation>MainWindow/skinWidget</translation>
    </message>
    <message>
        <source>MainWindow/statusFrame</source>
        <translation>MainWindow/statusFrame</translation>
    </message>
    <message>
        <source>MainWindow/strengthWidget</source>
        <translation>MainWindow/strengthWidget</translation>
    </message>
    <message>
        <source>MainWindow/syncButton</source>
        <translation>MainWindow/syncButton</translation>
    </message>
    <message>
        <source>MainWindow/toggleQuickCorrectButton</source>
        <translation>MainWindow/toggleQuickCorrectButton</translation>
    </message>
    <message>
        <source>MainWindow/toneWidget</source>
        <translation>MainWindow/toneWidget</translation>
    </message>
    <message>
        <source>MainWindow/top_toolbar</source>
        <translation>MainWindow/top_toolbar</translation>
    </message>
    <message>
        <source>MainWindow/undoButton</source>
        <translation>MainWindow/undoButton</translation>
    </message>
    <message>
        <source>MainWindow/verticalLayout_7</source>
        <translation>MainWindow/verticalLayout_7</translation>
    </message>
    <message>
        <source>MainWindow/viewResetButton</source>
        <translation>MainWindow/viewResetButton</translation>
    </message>
    <message>
        <source>MainWindow/zoomIcon</source>
        <translation>MainWindow/zoomIcon</translation>
    </message>
    <message>
        <source>MainWindow/zoomInButton</source>
        <translation>MainWindow/zoomInButton</translation>
    </message>
    <message>
        <source>MainWindow/zoomLabel</source>
        <translation>MainWindow/zoomLabel</translation>
    </message>
    <message>
        <source>MainWindow/zoomLockButton</source>
        <translation>MainWindow/zoomLockButton</translation>
    </message>
    <message>
        <source>MainWindow/zoomOutButton</source>
        <translation>MainWindow/zoomOutButton</translation>
    </message>
    <message>
        <source>MainWindow/zoomSlider</source>
        <translation>MainWindow/zoomSlider</translation>
    </message>
    <message>
        <source>MainWindow/zoomToFillButton</source>
        <translation>MainWindow/zoomToFillButton</translation>
    </message>
    <message>
        <source>Export API Parameters To</source>
        <translation>Exportar los parámetros API a</translation>
    </message>
    <message>
        <source>API parameters successfully exported to:
%1</source>
        <translation>Parámetros API exportados a:
%1</translation>
    </message>
    <message>
        <source>Failed to export API to:
%1</source>
        <translation>No se pudo exportar la API a:
%1</translation>
    </message>
    <message>
        <source>The photo could not be loaded at full size for printing.</source>
        <translation>No se pudo cargar la foto a tamaño completo para imprimirla.</translation>
    </message>
    <message>
        <source>The photo was closed before it could be printed.</source>
        <translation>La foto se cerró antes de poder imprimirla.</translation>
    </message>
    <message>
        <source>The photo could not be printed: its correction at full size failed.</source>
        <translation>No se pudo imprimir la foto: falló su corrección a tamaño completo.</translation>
    </message>
    <message>
        <source>The photo could not be printed: the printer did not accept the page.</source>
        <translation>No se pudo imprimir la foto: la impresora no aceptó la página.</translation>
    </message>
    <message>
        <source>The presets could not be written to:
%1</source>
        <translation>No se pudieron guardar los ajustes preestablecidos en:
%1</translation>
    </message>
    <message>
        <source>The group &quot;%1&quot; could not be created: its file name is already used by another group.</source>
        <translation>No se pudo crear el grupo «%1»: otro grupo ya usa su nombre de archivo.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the preset:
&apos;%1&apos;?</source>
        <translation>¿Seguro que quiere eliminar el ajuste preestablecido:
&apos;%1&apos;?</translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <translation>Esta operación no se puede deshacer.</translation>
    </message>
    <message numerus="yes">
        <source>There are %n preset(s) in this group that will also be deleted.  This operation cannot be undone.</source>
        <translation>
            <numerusform>Este grupo contiene %n ajuste preestablecido que también se eliminará.  Esta operación no se puede deshacer.</numerusform>
            <numerusform>Este grupo contiene %n ajustes preestablecidos que también se eliminarán.  Esta operación no se puede deshacer.</numerusform>
        </translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Deshacer %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rehacer %1</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Ajuste preestablecido</translation>
    </message>
    <message>
        <source>New Preset</source>
        <translation>Nuevo ajuste preestablecido</translation>
    </message>
    <message>
        <source>Paste Settings</source>
        <translation>Pegar ajustes</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recorte</translation>
    </message>
    <message>
        <source>RAW Settings</source>
        <translation>Ajustes RAW</translation>
    </message>
</context>
<context>
    <name>VTLMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Procesando archivos...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message numerus="yes">
        <source>Corrections complete, %n photo(s) saved.</source>
        <translation>
            <numerusform>Correcciones completadas, %n foto guardada.</numerusform>
            <numerusform>Correcciones completadas, %n fotos guardadas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saving was cancelled, %n photo(s) saved.</source>
        <translation>
            <numerusform>Se canceló el guardado, %n foto guardada.</numerusform>
            <numerusform>Se canceló el guardado, %n fotos guardadas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n foto no guardada.</numerusform>
            <numerusform>%n fotos no guardadas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n foto omitida.</numerusform>
            <numerusform>%n fotos omitidas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Click below to close the photo(s) you just saved, or click 'Done' to leave them open in %1.</source>
        <translation>
            <numerusform>Haga clic abajo para cerrar la foto que acaba de guardar, o en «Hecho» para dejarla abierta en %1.</numerusform>
            <numerusform>Haga clic abajo para cerrar las %n fotos que acaba de guardar, o en «Hecho» para dejarlas abiertas en %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n photo(s) was not saved.  Click 'Leave Photo(s) Open' and save again - and verify the folder where the images will be saved.</source>
        <translation>
            <numerusform>Atención: %n foto no se guardó.  Haga clic en «Dejar la foto abierta», guarde de nuevo y compruebe la carpeta de destino.</numerusform>
            <numerusform>Atención: %n fotos no se guardaron.  Haga clic en «Dejar las fotos abiertas», guarde de nuevo y compruebe la carpeta de destino.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Leave photo(s) open</source>
        <translation>
            <numerusform>Dejar la foto abierta</numerusform>
            <numerusform>Dejar las fotos abiertas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Done</source>
        <translation>
            <numerusform>Hecho</numerusform>
            <numerusform>Hecho</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Close photo(s)</source>
        <translation>
            <numerusform>Cerrar la foto</numerusform>
            <numerusform>Cerrar las fotos</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Vantelo Tessara</source>
        <translation>Acerca de Vantelo Tessara</translation>
    </message>
    <message>
        <source>Version 1.1.1</source>
        <translation>Versión 1.1.1</translation>
    </message>
    <message>
        <source>Vantelo Tessara</source>
        <translation>Vantelo Tessara</translation>
    </message>
    <message>
        <source>Vantelo: spend less time editing and more time doing what you love - taking amazing photos.</source>
        <translation>Vantelo: dedique menos tiempo a editar y más a lo que le gusta: hacer fotos increíbles.</translation>
    </message>
    <message>
        <source>Beautify &amp; Red-Eye powered by</source>
        <translation>Embellecimiento y ojos rojos con tecnología de</translation>
    </message>
    <message>
        <source>About </source>
        <translation>Acerca de </translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Versión </translation>
    </message>
    <message>
        <source>AboutDialog</source>
        <translation>AboutDialog</translation>
    </message>
    <message>
        <source>AboutDialog/labelVersion</source>
        <translation>AboutDialog/labelVersion</translation>
    </message>
    <message>
        <source>AboutDialog/label_3</source>
        <translation>AboutDialog/label_3</translation>
    </message>
    <message>
        <source>AboutDialog/labelTitle</source>
        <translation>AboutDialog/labelTitle</translation>
    </message>
    <message>
        <source>AboutDialog/label_4</source>
        <translation>AboutDialog/label_4</translation>
    </message>
    <message>
        <source>AboutDialog/label</source>
        <translation>AboutDialog/label</translation>
    </message>
    <message>
        <source>AboutDialog/label_2</source>
        <translation>AboutDialog/label_2</translation>
    </message>
</context>
</TS>
