<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>AccessOverviewWindow</name>
    <message numerus="yes">
        <source>Eingetragen in %1 von %n Schlössern</source>
        <translation>
            <numerusform>Eingetragen in %1 von %n Schloss</numerusform>
            <numerusform>Eingetragen in %1 von %n Schlössern</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditNotice</name>
    <message numerus="yes">
        <source>Konsolenprotokoll wird wieder geschrieben, %n Einträge nachgetragen</source>
        <translation>
            <numerusform>Konsolenprotokoll wird wieder geschrieben, %n Eintrag nachgetragen</numerusform>
            <numerusform>Konsolenprotokoll wird wieder geschrieben, %n Einträge nachgetragen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n verloren</source>
        <translation>
            <numerusform>, %n verloren</numerusform>
            <numerusform>, %n verloren</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditViewer</name>
    <message numerus="yes">
        <source>%1 von %n Einträgen</source>
        <translation>
            <numerusform>%1 von %n Eintrag</numerusform>
            <numerusform>%1 von %n Einträgen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Zeitraum %1 bis %2, %n Einträge</source>
        <translation>
            <numerusform>Zeitraum %1 bis %2, %n Eintrag</numerusform>
            <numerusform>Zeitraum %1 bis %2, %n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CtlCommands</name>
    <message numerus="yes">
        <source>%n aktive(r) Schlossbenutzer ohne Personalnummer nicht aufgenommen.</source>
        <translation>
            <numerusform>%n aktiver Schlossbenutzer ohne Personalnummer nicht aufgenommen.</numerusform>
            <numerusform>%n aktive Schlossbenutzer ohne Personalnummer nicht aufgenommen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n weitere(r) Schlossbenutzer einer Person auf demselben Schloss nicht aufgenommen.</source>
        <translation>
            <numerusform>%n weiterer Schlossbenutzer einer Person auf demselben Schloss nicht aufgenommen.</numerusform>
            <numerusform>%n weitere Schlossbenutzer einer Person auf demselben Schloss nicht aufgenommen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Übernommen wird: %n Änderung(en)</source>
        <translation>
            <numerusform>Übernommen wird: %n Änderung</numerusform>
            <numerusform>Übernommen wird: %n Änderungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Schloss/Schlösser</source>
        <translation>
            <numerusform>%n Schloss</numerusform>
            <numerusform>%n Schlösser</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesiredStateWindow</name>
    <message numerus="yes">
        <source>Keine Abweichungen auf den erreichbaren Schlössern; %n nicht erreichbar</source>
        <translation>
            <numerusform>Keine Abweichungen auf den erreichbaren Schlössern; %n nicht erreichbar</numerusform>
            <numerusform>Keine Abweichungen auf den erreichbaren Schlössern; %n nicht erreichbar</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Abweichung(en)</source>
        <translation>
            <numerusform>%n Abweichung</numerusform>
            <numerusform>%n Abweichungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verbleibend: %n Abweichung(en)</source>
        <translation>
            <numerusform>Verbleibend: %n Abweichung</numerusform>
            <numerusform>Verbleibend: %n Abweichungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FleetHealth</name>
    <message numerus="yes">
        <source>%n Schlösser</source>
        <translation>
            <numerusform>%n Schloss</numerusform>
            <numerusform>%n Schlösser</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Anmeldung abgelehnt</source>
        <translation>
            <numerusform>%n Anmeldung abgelehnt</numerusform>
            <numerusform>%n Anmeldungen abgelehnt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zertifikat</source>
        <translation>
            <numerusform>%n Zertifikat</numerusform>
            <numerusform>%n Zertifikate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Schlösser offline: %1</source>
        <translation>
            <numerusform>%n Schloss offline: %1</numerusform>
            <numerusform>%n Schlösser offline: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RemoteRelease</name>
    <message numerus="yes">
        <source>%n Schlossbenutzer wurden freigeschaltet.</source>
        <translation>
            <numerusform>%n Schlossbenutzer wurde freigeschaltet.</numerusform>
            <numerusform>%n Schlossbenutzer wurden freigeschaltet.</numerusform>
        </translation>
    </message>
</context>
</TS>
