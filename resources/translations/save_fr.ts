<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Save files</source>
        <translation>Enregistrer les fichiers</translation>
    </message>
    <message numerus="yes">
        <source>Saving %n photo(s):</source>
        <translation>
            <numerusform>Enregistrement de %n photo :</numerusform>
            <numerusform>Enregistrement de %n photos :</numerusform>
        </translation>
    </message>
    <message>
        <source>Same folder as original</source>
        <translation>Même dossier que l'original</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Put in sub-folder:</source>
        <translation>Dans un sous-dossier :</translation>
    </message>
    <message>
        <source>Naming your photo:</source>
        <translation>Nom de la photo :</translation>
    </message>
    <message>
        <source>Custom:</source>
        <translation>Texte :</translation>
    </message>
    <message>
        <source>Example filename:</source>
        <translation>Exemple de nom :</translation>
    </message>
    <message>
        <source>If files with the same name already exist:</source>
        <translation>Si des fichiers du même nom existent :</translation>
    </message>
    <message>
        <source>Replace existing</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Demander</translation>
    </message>
    <message>
        <source>File Settings:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>Save file as:</source>
        <translation>Enregistrer en :</translation>
    </message>
    <message>
        <source>Colour space:</source>
        <translation>Espace colorimétrique :</translation>
    </message>
    <message>
        <source>Reduce size:</source>
        <translation>Réduire la taille :</translation>
    </message>
    <message>
        <source>Use these settings without asking next time</source>
        <translation>Utiliser ces réglages sans demander la prochaine fois</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Same filetype as original</source>
        <translation>Même type que l'original</translation>
    </message>
    <message>
        <source>Convert to JPEG</source>
        <translation>Convertir en JPEG</translation>
    </message>
    <message>
        <source>Same as original</source>
        <translation>Comme l'original</translation>
    </message>
    <message>
        <source>10 megapixels</source>
        <translation>10 mégapixels</translation>
    </message>
    <message>
        <source>5 megapixels</source>
        <translation>5 mégapixels</translation>
    </message>
    <message>
        <source>2 megapixels</source>
        <translation>2 mégapixels</translation>
    </message>
    <message>
        <source>1 megapixel</source>
        <translation>1 mégapixel</translation>
    </message>
    <message>
        <source>For Facebook</source>
        <translation>Pour Facebook</translation>
    </message>
    <message>
        <source>For Email</source>
        <translation>Pour e-mail</translation>
    </message>
    <message>
        <source>RAW to TIFF 16bpp, others to JPEG</source>
        <translation>RAW en TIFF 16 bits, autres en JPEG</translation>
    </message>
    <message>
        <source>RAW to Tiff 8bpp, others to JPEG</source>
        <translation>RAW en TIFF 8 bits, autres en JPEG</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corrigées</translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Choisir un dossier</translation>
    </message>
</context>
<context>
    <name>SaveFileCollisionDialog</name>
    <message>
        <source>Files already exist</source>
        <translation>Fichiers existants</translation>
    </message>
    <message>
        <source>This file already exist in the folder you are saving to:</source>
        <translation>Ce fichier existe déjà dans le dossier de destination :</translation>
    </message>
    <message>
        <source>You can either cancel saving, choose to replace the existing file or change the name of the file being saved.</source>
        <translation>Vous pouvez annuler l'enregistrement, remplacer le fichier existant ou changer le nom du fichier enregistré.</translation>
    </message>
    <message>
        <source>The file name you specified already exists. Please choose a different one.</source>
        <translation>Ce nom de fichier existe déjà. Veuillez en choisir un autre.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
</context>
</TS>
