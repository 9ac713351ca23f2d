<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>JobDialog</name>
    <message>
        <source>Session Configuration</source>
        <translation>Configuration de la session</translation>
    </message>
    <message>
        <source>Source Folder</source>
        <translation>Dossier source</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Inclure les sous-dossiers</translation>
    </message>
    <message>
        <source>Perform job-based background averaging</source>
        <translation>Moyenne des arrière-plans sur toute la session</translation>
    </message>
    <message>
        <source>Preset Group</source>
        <translation>Groupe de préréglages</translation>
    </message>
    <message>
        <source>Preset to apply</source>
        <translation>Préréglage à appliquer</translation>
    </message>
    <message>
        <source>Output files</source>
        <translation>Fichiers corrigés</translation>
    </message>
    <message>
        <source>Specify folder</source>
        <translation>Dossier au choix</translation>
    </message>
    <message>
        <source>Relative to input folder</source>
        <translation>Dans le dossier source</translation>
    </message>
    <message>
        <source>Relative path cannot be empty!</source>
        <translation>Le nom du dossier est requis !</translation>
    </message>
    <message>
        <source>Overwrite original</source>
        <translation>Remplacer l'original</translation>
    </message>
    <message>
        <source>Original files</source>
        <translation>Fichiers originaux</translation>
    </message>
    <message>
        <source>Move to specific folder</source>
        <translation>Déplacer vers un dossier</translation>
    </message>
    <message>
        <source>Delete original</source>
        <translation>Supprimer l'original</translation>
    </message>
    <message>
        <source>Leave original in folder</source>
        <translation>Laisser l'original en place</translation>
    </message>
    <message>
        <source>Enable 36Pix GreenScreen Upload after Corrections</source>
        <translation>Envoyer à 36Pix GreenScreen après correction</translation>
    </message>
    <message>
        <source>New to 36Pix?</source>
        <translation>Nouveau sur 36Pix ?</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>36Pix Username</source>
        <translation>Utilisateur 36Pix</translation>
    </message>
    <message>
        <source>36Pix Password</source>
        <translation>Mot de passe 36Pix</translation>
    </message>
    <message>
        <source>Order ID:</source>
        <translation>Commande :</translation>
    </message>
    <message>
        <source>Unique Order ID</source>
        <translation>N° de commande</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorité :</translation>
    </message>
    <message>
        <source>36Pix server:</source>
        <translation>Serveur 36Pix :</translation>
    </message>
    <message>
        <source>Edit custom server</source>
        <translation>Modifier le serveur</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corrigées</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originaux</translation>
    </message>
    <message>
        <source>Please enter your 36 Pix account info and Order ID</source>
        <translation>Saisissez votre compte 36Pix et le numéro de commande</translation>
    </message>
    <message>
        <source>No credential store is available: the password is used for this session only.</source>
        <translation>Aucun trousseau disponible : le mot de passe ne sert que pour cette session.</translation>
    </message>
    <message>
        <source>You don't have write permissions for this folder.</source>
        <translation>Vous n'avez pas le droit d'écrire dans ce dossier.</translation>
    </message>
    <message>
        <source>Please select a different one.</source>
        <translation>Veuillez en choisir un autre.</translation>
    </message>
    <message>
        <source>36Pix server</source>
        <translation>Serveur 36Pix</translation>
    </message>
    <message>
        <source>Enter custom 36Pix server</source>
        <translation>Saisissez le serveur 36Pix</translation>
    </message>
    <message>
        <source>Select Source folder</source>
        <translation>Choisir le dossier source</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Choisir un dossier</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Select Source folder</source>
        <translation>Choisir le dossier source</translation>
    </message>
    <message>
        <source>This will terminate your current session.
Any unsaved changes will be lost.</source>
        <translation>La session en cours va se terminer.
Les modifications non enregistrées seront perdues.</translation>
    </message>
    <message>
        <source>Processing files...</source>
        <translation>Traitement des fichiers...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) saved.</source>
        <translation>
            <numerusform>%n photo enregistrée.</numerusform>
            <numerusform>%n photos enregistrées.</numerusform>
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
    <message>
        <source>%1 was asked to start a new job.</source>
        <translation>%1 a été invité à démarrer une nouvelle tâche.</translation>
    </message>
    <message>
        <source>Should %1 close the current job and open the new job?</source>
        <translation>%1 doit-il fermer la tâche en cours et ouvrir la nouvelle tâche ?</translation>
    </message>
    <message>
        <source>Preset group requested in job manifest does not exist. </source>
        <translation>Le groupe de préréglages demandé par le manifeste de tâche n'existe pas. </translation>
    </message>
    <message>
        <source>Preset requested in job manifest does not exist. </source>
        <translation>Le préréglage demandé par le manifeste de tâche n'existe pas. </translation>
    </message>
    <message>
        <source>Output folder requested in job manifest is not writable. </source>
        <translation>Le dossier de sortie demandé par le manifeste de tâche n'est pas accessible en écriture. </translation>
    </message>
    <message>
        <source>Backup folder requested in job manifest is not writable. </source>
        <translation>Le dossier de sauvegarde demandé par le manifeste de tâche n'est pas accessible en écriture. </translation>
    </message>
    <message>
        <source>Failed to load job manifest:</source>
        <translation>Impossible de charger le manifeste de tâche :</translation>
    </message>
</context>
</TS>
