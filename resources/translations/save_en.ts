<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Save files</source>
        <translation>Save files</translation>
    </message>
    <message numerus="yes">
        <source>Saving %n photo(s):</source>
        <translation>
            <numerusform>Saving %n photo:</numerusform>
            <numerusform>Saving %n photos:</numerusform>
        </translation>
    </message>
    <message>
        <source>Same folder as original</source>
        <translation>Same folder as original</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Put in sub-folder:</source>
        <translation>Put in sub-folder:</translation>
    </message>
    <message>
        <source>Naming your photo:</source>
        <translation>Naming your photo:</translation>
    </message>
    <message>
        <source>Custom:</source>
        <translation>Custom:</translation>
    </message>
    <message>
        <source>Example filename:</source>
        <translation>Example filename:</translation>
    </message>
    <message>
        <source>If files with the same name already exist:</source>
        <translation>If files with the same name already exist:</translation>
    </message>
    <message>
        <source>Replace existing</source>
        <translation>Replace existing</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Keep both</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>File Settings:</source>
        <translation>File Settings:</translation>
    </message>
    <message>
        <source>Save file as:</source>
        <translation>Save file as:</translation>
    </message>
    <message>
        <source>Colour space:</source>
        <translation>Colour space:</translation>
    </message>
    <message>
        <source>Reduce size:</source>
        <translation>Reduce size:</translation>
    </message>
    <message>
        <source>Use these settings without asking next time</source>
        <translation>Use these settings without asking next time</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Same filetype as original</source>
        <translation>Same filetype as original</translation>
    </message>
    <message>
        <source>Convert to JPEG</source>
        <translation>Convert to JPEG</translation>
    </message>
    <message>
        <source>Same as original</source>
        <translation>Same as original</translation>
    </message>
    <message>
        <source>10 megapixels</source>
        <translation>10 megapixels</translation>
    </message>
    <message>
        <source>5 megapixels</source>
        <translation>5 megapixels</translation>
    </message>
    <message>
        <source>2 megapixels</source>
        <translation>2 megapixels</translation>
    </message>
    <message>
        <source>1 megapixel</source>
        <translation>1 megapixel</translation>
    </message>
    <message>
        <source>For Facebook</source>
        <translation>For Facebook</translation>
    </message>
    <message>
        <source>For Email</source>
        <translation>For Email</translation>
    </message>
    <message>
        <source>RAW to TIFF 16bpp, others to JPEG</source>
        <translation>RAW to TIFF 16bpp, others to JPEG</translation>
    </message>
    <message>
        <source>RAW to Tiff 8bpp, others to JPEG</source>
        <translation>RAW to Tiff 8bpp, others to JPEG</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corrected</translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Select a directory</translation>
    </message>
</context>
<context>
    <name>SaveFileCollisionDialog</name>
    <message>
        <source>Files already exist</source>
        <translation>Files already exist</translation>
    </message>
    <message>
        <source>This file already exist in the folder you are saving to:</source>
        <translation>This file already exist in the folder you are saving to:</translation>
    </message>
    <message>
        <source>You can either cancel saving, choose to replace the existing file or change the name of the file being saved.</source>
        <translation>You can either cancel saving, choose to replace the existing file or change the name of the file being saved.</translation>
    </message>
    <message>
        <source>The file name you specified already exists. Please choose a different one.</source>
        <translation>The file name you specified already exists. Please choose a different one.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Change name</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Keep both</translation>
    </message>
</context>
</TS>
