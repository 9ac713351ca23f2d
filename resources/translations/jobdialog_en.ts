<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>JobDialog</name>
    <message>
        <source>Session Configuration</source>
        <translation>Session Configuration</translation>
    </message>
    <message>
        <source>Source Folder</source>
        <translation>Source Folder</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>Perform job-based background averaging</source>
        <translation>Perform job-based background averaging</translation>
    </message>
    <message>
        <source>Preset Group</source>
        <translation>Preset Group</translation>
    </message>
    <message>
        <source>Preset to apply</source>
        <translation>Preset to apply</translation>
    </message>
    <message>
        <source>Output files</source>
        <translation>Output files</translation>
    </message>
    <message>
        <source>Specify folder</source>
        <translation>Specify folder</translation>
    </message>
    <message>
        <source>Relative to input folder</source>
        <translation>Relative to input folder</translation>
    </message>
    <message>
        <source>Relative path cannot be empty!</source>
        <translation>Relative path cannot be empty!</translation>
    </message>
    <message>
        <source>Overwrite original</source>
        <translation>Overwrite original</translation>
    </message>
    <message>
        <source>Original files</source>
        <translation>Original files</translation>
    </message>
    <message>
        <source>Move to specific folder</source>
        <translation>Move to specific folder</translation>
    </message>
    <message>
        <source>Delete original</source>
        <translation>Delete original</translation>
    </message>
    <message>
        <source>Leave original in folder</source>
        <translation>Leave original in folder</translation>
    </message>
    <message>
        <source>Enable 36Pix GreenScreen Upload after Corrections</source>
        <translation>Enable 36Pix GreenScreen Upload after Corrections</translation>
    </message>
    <message>
        <source>New to 36Pix?</source>
        <translation>New to 36Pix?</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Username:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>36Pix Username</source>
        <translation>36Pix Username</translation>
    </message>
    <message>
        <source>36Pix Password</source>
        <translation>36Pix Password</translation>
    </message>
    <message>
        <source>Order ID:</source>
        <translation>Order ID:</translation>
    </message>
    <message>
        <source>Unique Order ID</source>
        <translation>Unique Order ID</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priority:</translation>
    </message>
    <message>
        <source>36Pix server:</source>
        <translation>36Pix server:</translation>
    </message>
    <message>
        <source>Edit custom server</source>
        <translation>Edit custom server</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Corrected</source>
        <translation>Corrected</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originals</translation>
    </message>
    <message>
        <source>Please enter your 36 Pix account info and Order ID</source>
        <translation>Please enter your 36 Pix account info and Order ID</translation>
    </message>
    <message>
        <source>No credential store is available: the password is used for this session only.</source>
        <translation>No credential store is available: the password is used for this session only.</translation>
    </message>
    <message>
        <source>You don't have write permissions for this folder.</source>
        <translation>You don't have write permissions for this folder.</translation>
    </message>
    <message>
        <source>Please select a different one.</source>
        <translation>Please select a different one.</translation>
    </message>
    <message>
        <source>36Pix server</source>
        <translation>36Pix server</translation>
    </message>
    <message>
        <source>Enter custom 36Pix server</source>
        <translation>Enter custom 36Pix server</translation>
    </message>
    <message>
        <source>Select Source folder</source>
        <translation>Select Source folder</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Select folder</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Select Source folder</source>
        <translation>Select Source folder</translation>
    </message>
    <message>
        <source>This will terminate your current session.
Any unsaved changes will be lost.</source>
        <translation>This will terminate your current session.
Any unsaved changes will be lost.</translation>
    </message>
    <message>
        <source>Processing files...</source>
        <translation>Processing files...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) saved.</source>
        <translation>
            <numerusform>%n photo saved.</numerusform>
            <numerusform>%n photos saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) not saved.</source>
        <translation>
            <numerusform>%n photo not saved.</numerusform>
            <numerusform>%n photos not saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) skipped.</source>
        <translation>
            <numerusform>%n photo skipped.</numerusform>
            <numerusform>%n photos skipped.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was asked to start a new job.</source>
        <translation>%1 was asked to start a new job.</translation>
    </message>
    <message>
        <source>Should %1 close the current job and open the new job?</source>
        <translation>Should %1 close the current job and open the new job?</translation>
    </message>
    <message>
        <source>Preset group requested in job manifest does not exist. </source>
        <translation>Preset group requested in job manifest does not exist. </translation>
    </message>
    <message>
        <source>Preset requested in job manifest does not exist. </source>
        <translation>Preset requested in job manifest does not exist. </translation>
    </message>
    <message>
        <source>Output folder requested in job manifest is not writable. </source>
        <translation>Output folder requested in job manifest is not writable. </translation>
    </message>
    <message>
        <source>Backup folder requested in job manifest is not writable. </source>
        <translation>Backup folder requested in job manifest is not writable. </translation>
    </message>
    <message>
        <source>Failed to load job manifest:</source>
        <translation>Failed to load job manifest:</translation>
    </message>
</context>
</TS>
