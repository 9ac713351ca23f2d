<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n photo a des modifications non enregistrées.</numerusform>
            <numerusform>%n photos ont des modifications non enregistrées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save the changes before closing?</source>
        <translation>Enregistrer les modifications avant de fermer ?</translation>
    </message>
    <message>
        <source>Don't save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be opened:</source>
        <translation>
            <numerusform>%n fichier n'a pas pu être ouvert :</numerusform>
            <numerusform>%n fichiers n'ont pas pu être ouverts :</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;À propos</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>S&amp;ynchroniser les réglages</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Appliquer les réglages actuels aux photos suivantes</translation>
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
        <source>&amp;Paste Settings</source>
        <translation>C&amp;oller les réglages</translation>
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
        <source>&amp;Print...</source>
        <translation>&amp;Imprimer...</translation>
    </message>
    <message>
        <source>&amp;Single View</source>
        <translation>Vue &amp;simple</translation>
    </message>
    <message>
        <source>&amp;Dual View</source>
        <translation>Vue &amp;double</translation>
    </message>
    <message>
        <source>&amp;First Image</source>
        <translation>&amp;Première image</translation>
    </message>
    <message>
        <source>&amp;Previous Image</source>
        <translation>Image &amp;précédente</translation>
    </message>
    <message>
        <source>&amp;Next Image</source>
        <translation>Image &amp;suivante</translation>
    </message>
    <message>
        <source>&amp;Last Image</source>
        <translation>&amp;Dernière image</translation>
    </message>
    <message>
        <source>User &amp;Manual</source>
        <translation>&amp;Manuel utilisateur</translation>
    </message>
    <message>
        <source>Get &amp;Support</source>
        <translation>Obtenir de l'&amp;aide</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save current files</source>
        <translation>Enregistrer les fichiers actuels</translation>
    </message>
    <message>
        <source>S&amp;ave As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>Save current files without using default settings</source>
        <translation>Enregistrer les fichiers actuels sans les réglages par défaut</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>C&amp;lose All</source>
        <translation>Fermer &amp;tout</translation>
    </message>
    <message>
        <source>Face, Blink, Smile Detection</source>
        <translation>Détection des visages, clignements et sourires</translation>
    </message>
    <message>
        <source>Sa&amp;ve All</source>
        <translation>Enregistrer t&amp;out</translation>
    </message>
    <message>
        <source>Export To API</source>
        <translation>Exporter vers l'API</translation>
    </message>
    <message>
        <source>&amp;Six-Up View</source>
        <translation>Vue à &amp;six</translation>
    </message>
    <message>
        <source>Save and &amp;Close</source>
        <translation>Enregistrer et &amp;fermer</translation>
    </message>
    <message>
        <source>Save and Close</source>
        <translation>Enregistrer et fermer</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Passer à la vue d'une seule image&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Dual Image view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Passer à la vue double&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to Single Image view, reset zoom and the Before/After handle position&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Passer à la vue d'une seule image, réinitialiser le zoom et la poignée Avant/Après&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Découvrir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Tout enregistrer</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>NAVIGATOR</source>
        <translation>NAVIGATEUR</translation>
    </message>
    <message>
        <source>Zoom percent</source>
        <translation>Zoom en %</translation>
    </message>
    <message>
        <source>AUTO COLLAPSE ADJUSTMENT PANELS</source>
        <translation>REPLIER AUTOMATIQUEMENT LES PANNEAUX</translation>
    </message>
    <message>
        <source>Undo the last action</source>
        <translation>Annuler la dernière action</translation>
    </message>
    <message>
        <source>Redo the last action</source>
        <translation>Rétablir la dernière action</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Synchroniser</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Appliquer les réglages actuels aux photos suivantes&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>loading..</source>
        <translation>chargement..</translation>
    </message>
    <message>
        <source>loading...</source>
        <translation>chargement...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Open Pellumo</source>
        <translation>Ouvrir Pellumo</translation>
    </message>
    <message>
        <source>&lt;P&gt;Click to open Pellumo to check for updates or browse other products&lt;/p&gt;</source>
        <translation>&lt;P&gt;Cliquez pour ouvrir Pellumo, chercher des mises à jour ou découvrir d'autres produits&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>Vantelo Tessara V3</source>
        <translation>Vantelo Tessara V3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>About v:</source>
        <translation>À propos v:</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Files are in unsupported format, the application will close</source>
        <translation>Les fichiers sont dans un format non pris en charge, l'application va se fermer</translation>
    </message>
    <message>
        <source>One or more files are in unsupported format</source>
        <translation>Un ou plusieurs fichiers sont dans un format non pris en charge</translation>
    </message>
    <message>
        <source>Supported files formats are: </source>
        <translation>Les formats pris en charge sont : </translation>
    </message>
    <message>
        <source>No preset could be loaded, the application will close</source>
        <translation>Aucun préréglage n'a pu être chargé, l'application va se fermer</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Choisissez un ou plusieurs fichiers à ouvrir</translation>
    </message>
    <message numerus="yes">
        <source>Next Image(s)</source>
        <translation>
            <numerusform>Image suivante</numerusform>
            <numerusform>Images suivantes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previous Image(s)</source>
        <translation>
            <numerusform>Image précédente</numerusform>
            <numerusform>Images précédentes</numerusform>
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
        <translation>Exporter les paramètres API vers</translation>
    </message>
    <message>
        <source>API parameters successfully exported to:
%1</source>
        <translation>Paramètres API exportés vers :
%1</translation>
    </message>
    <message>
        <source>Failed to export API to:
%1</source>
        <translation>Échec de l&apos;export API vers :
%1</translation>
    </message>
    <message>
        <source>The photo could not be loaded at full size for printing.</source>
        <translation>La photo n&apos;a pas pu être chargée en pleine taille pour l&apos;impression.</translation>
    </message>
    <message>
        <source>The photo was closed before it could be printed.</source>
        <translation>La photo a été fermée avant de pouvoir être imprimée.</translation>
    </message>
    <message>
        <source>The photo could not be printed: its correction at full size failed.</source>
        <translation>La photo n&apos;a pas pu être imprimée : sa correction en pleine taille a échoué.</translation>
    </message>
    <message>
        <source>The photo could not be printed: the printer did not accept the page.</source>
        <translation>La photo n&apos;a pas pu être imprimée : l&apos;imprimante n&apos;a pas accepté la page.</translation>
    </message>
    <message>
        <source>The presets could not be written to:
%1</source>
        <translation>Les préréglages n&apos;ont pas pu être enregistrés dans :
%1</translation>
    </message>
    <message>
        <source>The group &quot;%1&quot; could not be created: its file name is already used by another group.</source>
        <translation>Le groupe « %1 » n&apos;a pas pu être créé : son nom de fichier est déjà utilisé par un autre groupe.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the preset:
&apos;%1&apos;?</source>
        <translation>Voulez-vous vraiment supprimer le préréglage :
&apos;%1&apos; ?</translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <translation>Cette opération est irréversible.</translation>
    </message>
    <message numerus="yes">
        <source>There are %n preset(s) in this group that will also be deleted.  This operation cannot be undone.</source>
        <translation>
            <numerusform>Ce groupe contient %n préréglage qui sera aussi supprimé.  Cette opération est irréversible.</numerusform>
            <numerusform>Ce groupe contient %n préréglages qui seront aussi supprimés.  Cette opération est irréversible.</numerusform>
        </translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler : %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rétablir : %1</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>New Preset</source>
        <translation>Nouveau préréglage</translation>
    </message>
    <message>
        <source>Paste Settings</source>
        <translation>Coller les réglages</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recadrage</translation>
    </message>
    <message>
        <source>RAW Settings</source>
        <translation>Réglages RAW</translation>
    </message>
</context>
<context>
    <name>VTLMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Traitement des fichiers...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message numerus="yes">
        <source>Corrections complete, %n photo(s) saved.</source>
        <translation>
            <numerusform>Corrections terminées, %n photo enregistrée.</numerusform>
            <numerusform>Corrections terminées, %n photos enregistrées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saving was cancelled, %n photo(s) saved.</source>
        <translation>
            <numerusform>L'enregistrement a été annulé, %n photo enregistrée.</numerusform>
            <numerusform>L'enregistrement a été annulé, %n photos enregistrées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n photo non enregistrée.</numerusform>
            <numerusform>%n photos non enregistrées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n photo ignorée.</numerusform>
            <numerusform>%n photos ignorées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Click below to close the photo(s) you just saved, or click 'Done' to leave them open in %1.</source>
        <translation>
            <numerusform>Cliquez ci-dessous pour fermer la photo que vous venez d'enregistrer, ou sur « Terminé » pour la laisser ouverte dans %1.</numerusform>
            <numerusform>Cliquez ci-dessous pour fermer les %n photos que vous venez d'enregistrer, ou sur « Terminé » pour les laisser ouvertes dans %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n photo(s) was not saved.  Click 'Leave Photo(s) Open' and save again - and verify the folder where the images will be saved.</source>
        <translation>
            <numerusform>Attention : %n photo n'a pas été enregistrée.  Cliquez sur « Laisser la photo ouverte », enregistrez à nouveau et vérifiez le dossier de destination.</numerusform>
            <numerusform>Attention : %n photos n'ont pas été enregistrées.  Cliquez sur « Laisser les photos ouvertes », enregistrez à nouveau et vérifiez le dossier de destination.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Leave photo(s) open</source>
        <translation>
            <numerusform>Laisser la photo ouverte</numerusform>
            <numerusform>Laisser les photos ouvertes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Done</source>
        <translation>
            <numerusform>Terminé</numerusform>
            <numerusform>Terminé</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Close photo(s)</source>
        <translation>
            <numerusform>Fermer la photo</numerusform>
            <numerusform>Fermer les photos</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Vantelo Tessara</source>
        <translation>À propos de Vantelo Tessara</translation>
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
        <translation>Vantelo : passez moins de temps à retoucher et plus de temps à faire ce que vous aimez : prendre de superbes photos.</translation>
    </message>
    <message>
        <source>Beautify &amp; Red-Eye powered by</source>
        <translation>Embellissement et yeux rouges par</translation>
    </message>
    <message>
        <source>About </source>
        <translation>À propos de </translation>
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
