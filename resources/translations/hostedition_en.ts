<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>LRMainWindow</name>
    <message>
        <source>Processing files...</source>
        <translation>Processing files...</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) could not be corrected and were left as they were.</source>
        <translation>
            <numerusform>%n photo could not be corrected and was left as it was.</numerusform>
            <numerusform>%n photos could not be corrected and were left as they were.</numerusform>
        </translation>
    </message>
</context>
</TS>
