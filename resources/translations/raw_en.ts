<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>RAWAdjustmentsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RAW ADJUSTMENTS</translation>
    </message>
    <message>
        <source>Reprocess RAW File</source>
        <translation>Reprocess RAW File</translation>
    </message>
    <message>
        <source>Reprocess All RAW Files</source>
        <translation>Reprocess All RAW Files</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Lens Correction</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>camera not identified</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>lens not identified</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>RAW Adjustments not supported on this image</translation>
    </message>
    <message>
        <source>Action to take when loading RAW files:</source>
        <translation>Action to take when loading RAW files:</translation>
    </message>
    <message>
        <source>Open in RAW Editor</source>
        <translation>Open in RAW Editor</translation>
    </message>
    <message>
        <source>Open in Vantelo</source>
        <translation>Open in Vantelo</translation>
    </message>
    <message>
        <source>Ask when I open RAW files</source>
        <translation>Ask when I open RAW files</translation>
    </message>
</context>
<context>
    <name>RAWWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>RAW ADJUSTMENTS</source>
        <translation>RAW ADJUSTMENTS</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Highlight Recovery</source>
        <translation>Highlight Recovery</translation>
    </message>
    <message>
        <source>Fill Light</source>
        <translation>Fill Light</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tint</translation>
    </message>
    <message>
        <source>Lens Correction</source>
        <translation>Lens Correction</translation>
    </message>
    <message>
        <source>camera not identified</source>
        <translation>camera not identified</translation>
    </message>
    <message>
        <source>lens not identified</source>
        <translation>lens not identified</translation>
    </message>
    <message>
        <source>RAW Adjustments not supported on this image</source>
        <translation>RAW Adjustments not supported on this image</translation>
    </message>
    <message>
        <source>Reset Corrections</source>
        <translation>Reset Corrections</translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation>As Shot</translation>
    </message>
    <message>
        <source>Incandescent</source>
        <translation>Incandescent</translation>
    </message>
    <message>
        <source>Fluorescent</source>
        <translation>Fluorescent</translation>
    </message>
    <message>
        <source>Sunny</source>
        <translation>Sunny</translation>
    </message>
    <message>
        <source>Cloudy</source>
        <translation>Cloudy</translation>
    </message>
    <message>
        <source>Shady</source>
        <translation>Shady</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
</context>
<context>
    <name>RawEditorWindow</name>
    <message>
        <source>Vantelo RAW Editor</source>
        <translation>Vantelo RAW Editor</translation>
    </message>
    <message>
        <source>S&amp;ync Settings</source>
        <translation>S&amp;ync Settings</translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation>Apply current settings to all remaining photos</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation>&amp;Copy Settings</translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation>Copy current settings</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation>&amp;Paste Settings</translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation>Paste settings to current image</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>RAW Editor</source>
        <translation>RAW Editor</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Synchronize</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <translation>Sync Settings</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>You are opening RAW files. Would you like to develop them in the RAW Editor or open them with default settings?</source>
        <translation>You are opening RAW files. Would you like to develop them in the RAW Editor or open them with default settings?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Develop</source>
        <translation>Develop</translation>
    </message>
    <message>
        <source>Remember this choice</source>
        <translation>Remember this choice</translation>
    </message>
</context>
</TS>
