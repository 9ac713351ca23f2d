<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n photo(s) have changes that are not saved.</source>
        <translation>
            <numerusform>%n photo has changes that are not saved.</numerusform>
            <numerusform>%n photos have changes that are not saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be opened:</source>
        <translation>
            <numerusform>%n file could not be opened:</numerusform>
            <numerusform>%n files could not be opened:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Next Image(s)</source>
        <translation>
            <numerusform>Next Image</numerusform>
            <numerusform>Next Images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previous Image(s)</source>
        <translation>
            <numerusform>Previous Image</numerusform>
            <numerusform>Previous Images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There are %n preset(s) in this group that will also be deleted.  This operation cannot be undone.</source>
        <translation>
            <numerusform>There is %n preset in this group that will also be deleted.  This operation cannot be undone.</numerusform>
            <numerusform>There are %n presets in this group that will also be deleted.  This operation cannot be undone.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VTLMainWindow</name>
    <message numerus="yes">
        <source>Corrections complete, %n photo(s) saved.</source>
        <translation>
            <numerusform>Corrections complete, %n photo saved.</numerusform>
            <numerusform>Corrections complete, %n photos saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saving was cancelled, %n photo(s) saved.</source>
        <translation>
            <numerusform>Saving was cancelled, %n photo saved.</numerusform>
            <numerusform>Saving was cancelled, %n photos saved.</numerusform>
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
    <message numerus="yes">
        <source>Click below to close the photo(s) you just saved, or click 'Done' to leave them open in %1.</source>
        <translation>
            <numerusform>Click below to close the photo you just saved, or click 'Done' to leave it open in %1.</numerusform>
            <numerusform>Click below to close the %n photos you just saved, or click 'Done' to leave them open in %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n photo(s) was not saved.  Click 'Leave Photo(s) Open' and save again - and verify the folder where the images will be saved.</source>
        <translation>
            <numerusform>Warning: %n photo was not saved.  Click 'Leave photo Open' and save again - and verify the folder where the image will be saved.</numerusform>
            <numerusform>Warning: %n photos were not saved.  Click 'Leave photos open' and save again - and verify the folder where the images will be saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Leave photo(s) open</source>
        <translation>
            <numerusform>Leave photo open</numerusform>
            <numerusform>Leave photos open</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Done</source>
        <translation>
            <numerusform>Done</numerusform>
            <numerusform>Done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Close photo(s)</source>
        <translation>
            <numerusform>Close Photo</numerusform>
            <numerusform>Close Photos</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
</context>
</TS>
