<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n Foto hat nicht gespeicherte Änderungen.</numerusform>
            <numerusform>%n Fotos haben nicht gespeicherte Änderungen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save the changes before closing?</source>
        <translation>Änderungen vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Don't save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be opened:</source>
        <translation>
            <numerusform>%n Datei konnte nicht geöffnet werden:</numerusform>
            <numerusform>%n Dateien konnten nicht geöffnet werden:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>Einstellungen s&amp;ynchronisieren</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Aktuelle Einstellungen auf alle übrigen Fotos anwenden</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>Einstellungen &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Aktuelle Einstellungen kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>Einstellungen &amp;einfügen</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Einstellungen auf das aktuelle Bild einfügen</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>&amp;Single View</source>
        <translation>&amp;Einzelansicht</translation>
    </message>
    <message>
        <source>&amp;Dual View</source>
        <translation>&amp;Doppelansicht</translation>
    </message>
    <message>
        <source>&amp;First Image</source>
        <translation>&amp;Erstes Bild</translation>
    </message>
    <message>
        <source>&amp;Previous Image</source>
        <translation>&amp;Vorheriges Bild</translation>
    </message>
    <message>
        <source>&amp;Next Image</source>
        <translation>&amp;Nächstes Bild</translation>
    </message>
    <message>
        <source>&amp;Last Image</source>
        <translation>&amp;Letztes Bild</translation>
    </message>
    <message>
        <source>User &amp;Manual</source>
        <translation>&amp;Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Get &amp;Support</source>
        <translation>&amp;Support erhalten</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save current files</source>
        <translation>Aktuelle Dateien speichern</translation>
    </message>
    <message>
        <source>S&amp;ave As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save current files without using default settings</source>
        <translation>Aktuelle Dateien ohne Standardeinstellungen speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>C&amp;lose All</source>
        <translation>A&amp;lle schließen</translation>
    </message>
    <message>
        <source>Face, Blink, Smile Detection</source>
        <translation>Gesichts-, Blinzel- und Lächelerkennung</translation>
    </message>
    <message>
        <source>Sa&amp;ve All</source>
        <translation>Alle spei&amp;chern</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Für die API exportieren</translation>
    </message>
    <message>
        <source>&amp;Six-Up View</source>
        <translation>&amp;Sechsfachansicht</translation>
    </message>
    <message>
        <source>Save and &amp;Close</source>
        <translation>Speichern und &amp;schließen</translation>
    </message>
    <message>
        <source>Save and Close</source>
        <translation>Speichern und schließen</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Zur Einzelbildansicht wechseln&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Dual Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Zur Doppelbildansicht wechseln&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view, reset zoom and the Before/After handle position&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Zur Einzelbildansicht wechseln, Zoom und Vorher/Nachher-Regler zurücksetzen&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Lernen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Alle speichern</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>NAVIGATOR</source>
        <translation>NAVIGATOR</translation>
    </message>
    <message>
        <source>Zoom percent</source>
        <translation>Zoom in Prozent</translation>
    </message>
    <message>
        <source>AUTO COLLAPSE ADJUSTMENT PANELS</source>
        <translation>PANELE AUTOMATISCH EINKLAPPEN</translation>
    </message>
    <message>
        <source>Undo the last action</source>
        <translation>Letzte Aktion rückgängig machen</translation>
    </message>
    <message>
        <source>Redo the last action</source>
        <translation>Letzte Aktion wiederholen</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aktuelle Einstellungen auf alle übrigen Fotos anwenden&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>loading..</source>
        <translation>lädt..</translation>
    </message>
    <message>
        <source>loading...</source>
        <translation>lädt...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Open Pellumo</source>
        <translation>Pellumo öffnen</translation>
    </message>
    <message>
        <source>&lt;P&gt;Click to open Pellumo to check for updates or browse other products&lt;/p&gt;</source>
        <translation>&lt;P&gt;Klicken, um Pellumo zu öffnen, nach Updates zu suchen oder andere Produkte anzusehen&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Vantelo Tessara V3</source>
        <translation>Vantelo Tessara V3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>About v:</source>
        <translation>Über v:</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Files are in unsupported format, the application will close</source>
        <translation>Die Dateien haben ein nicht unterstütztes Format, die Anwendung wird beendet</translation>
    </message>
    <message>
        <source>One or more files are in unsupported format</source>
        <translation>Eine oder mehrere Dateien haben ein nicht unterstütztes Format</translation>
    </message>
    <message>
        <source>Supported files formats are: </source>
        <translation>Unterstützte Dateiformate: </translation>
    </message>
    <message>
        <source>No preset could be loaded, the application will close</source>
        <translation>Es konnte keine Voreinstellung geladen werden, die Anwendung wird beendet</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Eine oder mehrere Dateien zum Öffnen auswählen</translation>
    </message>
    <message numerus="yes">
        <source>Next Image(s)</source>
        <translation>
            <numerusform>Nächstes Bild</numerusform>
            <numerusform>Nächste Bilder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previous Image(s)</source>
        <translation>
            <numerusform>Vorheriges Bild</numerusform>
            <numerusform>Vorherige Bilder</numerusform>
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
        <translation>API-Parameter exportieren nach</translation>
    </message>
    <message>
        <source>API parameters successfully exported to:
%1</source>
        <translation>API-Parameter exportiert nach:
%1</translation>
    </message>
    <message>
        <source>Failed to export API to:
%1</source>
        <translation>API-Export fehlgeschlagen nach:
%1</translation>
    </message>
    <message>
        <source>The photo could not be loaded at full size for printing.</source>
        <translation>Das Foto konnte zum Drucken nicht in voller Größe geladen werden.</translation>
    </message>
    <message>
        <source>The photo was closed before it could be printed.</source>
        <translation>Das Foto wurde geschlossen, bevor es gedruckt werden konnte.</translation>
    </message>
    <message>
        <source>The photo could not be printed: its correction at full size failed.</source>
        <translation>Das Foto konnte nicht gedruckt werden: die Korrektur in voller Größe ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The photo could not be printed: the printer did not accept the page.</source>
        <translation>Das Foto konnte nicht gedruckt werden: der Drucker hat die Seite nicht angenommen.</translation>
    </message>
    <message>
        <source>The presets could not be written to:
%1</source>
        <translation>Die Voreinstellungen konnten nicht geschrieben werden nach:
%1</translation>
    </message>
    <message>
        <source>The group &quot;%1&quot; could not be created: its file name is already used by another group.</source>
        <translation>Die Gruppe „%1“ konnte nicht angelegt werden: ihr Dateiname wird bereits von einer anderen Gruppe verwendet.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the preset:
&apos;%1&apos;?</source>
        <translation>Möchten Sie die Voreinstellung wirklich löschen:
&apos;%1&apos;?</translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <translation>Dieser Vorgang kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message numerus="yes">
        <source>There are %n preset(s) in this group that will also be deleted.  This operation cannot be undone.</source>
        <translation>
            <numerusform>Diese Gruppe enthält %n Voreinstellung, die ebenfalls gelöscht wird.  Dieser Vorgang kann nicht rückgängig gemacht werden.</numerusform>
            <numerusform>Diese Gruppe enthält %n Voreinstellungen, die ebenfalls gelöscht werden.  Dieser Vorgang kann nicht rückgängig gemacht werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Anpassung</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Voreinstellung</translation>
    </message>
    <message>
        <source>New Preset</source>
        <translation>Neue Voreinstellung</translation>
    </message>
    <message>
        <source>Paste Settings</source>
        <translation>Einstellungen einfügen</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>RAW Settings</source>
        <translation>RAW-Einstellungen</translation>
    </message>
</context>
<context>
    <name>VTLMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Dateien werden verarbeitet...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>Corrections complete, %n photo(s) saved.</source>
        <translation>
            <numerusform>Korrekturen abgeschlossen, %n Foto gespeichert.</numerusform>
            <numerusform>Korrekturen abgeschlossen, %n Fotos gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saving was cancelled, %n photo(s) saved.</source>
        <translation>
            <numerusform>Das Speichern wurde abgebrochen, %n Foto gespeichert.</numerusform>
            <numerusform>Das Speichern wurde abgebrochen, %n Fotos gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n Foto nicht gespeichert.</numerusform>
            <numerusform>%n Fotos nicht gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n Foto übersprungen.</numerusform>
            <numerusform>%n Fotos übersprungen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Click below to close the photo(s) you just saved, or click 'Done' to leave them open in %1.</source>
        <translation>
            <numerusform>Klicken Sie unten, um das gerade gespeicherte Foto zu schließen, oder auf „Fertig“, um es in %1 geöffnet zu lassen.</numerusform>
            <numerusform>Klicken Sie unten, um die %n gerade gespeicherten Fotos zu schließen, oder auf „Fertig“, um sie in %1 geöffnet zu lassen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n photo(s) was not saved.  Click 'Leave Photo(s) Open' and save again - and verify the folder where the images will be saved.</source>
        <translation>
            <numerusform>Warnung: %n Foto wurde nicht gespeichert.  Klicken Sie auf „Foto geöffnet lassen“, speichern Sie erneut und prüfen Sie den Zielordner.</numerusform>
            <numerusform>Warnung: %n Fotos wurden nicht gespeichert.  Klicken Sie auf „Fotos geöffnet lassen“, speichern Sie erneut und prüfen Sie den Zielordner.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Leave photo(s) open</source>
        <translation>
            <numerusform>Foto geöffnet lassen</numerusform>
            <numerusform>Fotos geöffnet lassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Done</source>
        <translation>
            <numerusform>Fertig</numerusform>
            <numerusform>Fertig</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Close photo(s)</source>
        <translation>
            <numerusform>Foto schließen</numerusform>
            <numerusform>Fotos schließen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Vantelo Tessara</source>
        <translation>Über Vantelo Tessara</translation>
    </message>
    <message>
        <source>Version 1.1.1</source>
        <translation>Version 1.1.1</translation>
    </message>
    <message>
        <source>Vantelo Tessara</source>
        <translation>Vantelo Tessara</translation>
    </message>
    <message>
        <source>Vantelo: spend less time editing and more time doing what you love - taking amazing photos.</source>
        <translation>Vantelo: weniger Zeit mit Bearbeiten, mehr Zeit für das, was Sie lieben – großartige Fotos machen.</translation>
    </message>
    <message>
        <source>Beautify &amp; Red-Eye powered by</source>
        <translation>Verschönerung und Rote-Augen-Korrektur von</translation>
    </message>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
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
