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
    <message numerus="yes">
        <source>Keine Berechtigungsprüfung fällig (%n Schloss/Schlösser).
</source>
        <translation>
            <numerusform>Keine Berechtigungsprüfung fällig (%n Schloss).
</numerusform>
            <numerusform>Keine Berechtigungsprüfung fällig (%n Schlösser).
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %1 von %n Schloss/Schlösser.
</source>
        <translation>
            <numerusform>Berechtigungsprüfung fällig: %1 von %n Schloss.
</numerusform>
            <numerusform>Berechtigungsprüfung fällig: %1 von %n Schlössern.
</numerusform>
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
<context>
    <name>ReviewEvidence</name>
    <message numerus="yes">
        <source>%n Schlossbenutzer</source>
        <translation>
            <numerusform>%n Schlossbenutzer</numerusform>
            <numerusform>%n Schlossbenutzer</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReviewSchedule</name>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %n Schloss/Schlösser, noch nie geprüft</source>
        <translation>
            <numerusform>Berechtigungsprüfung fällig: %n Schloss, noch nie geprüft</numerusform>
            <numerusform>Berechtigungsprüfung fällig: %n Schlösser, noch nie geprüft</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %n Schloss/Schlösser, seit %1</source>
        <translation>
            <numerusform>Berechtigungsprüfung fällig: %n Schloss, seit %1</numerusform>
            <numerusform>Berechtigungsprüfung fällig: %n Schlösser, seit %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReviewWindow</name>
    <message numerus="yes">
        <source>%n Schloss/Schlösser, begonnen %1 von Benutzer %2</source>
        <translation>
            <numerusform>%n Schloss, begonnen %1 von Benutzer %2</numerusform>
            <numerusform>%n Schlösser, begonnen %1 von Benutzer %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nicht erreichbar</source>
        <translation>
            <numerusform>%n nicht erreichbar</numerusform>
            <numerusform>%n nicht erreichbar</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n geändert seit Beginn</source>
        <translation>
            <numerusform>%n geändert seit Beginn</numerusform>
            <numerusform>%n geändert seit Beginn</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zeile(n) nicht entschieden. %1: %2</source>
        <translation>
            <numerusform>%n Zeile nicht entschieden. %1: %2</numerusform>
            <numerusform>%n Zeilen nicht entschieden. %1: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Schlossbenutzer seit Beginn geändert: bitte neu entscheiden.</source>
        <translation>
            <numerusform>%n Schlossbenutzer seit Beginn geändert: bitte neu entscheiden.</numerusform>
            <numerusform>%n Schlossbenutzer seit Beginn geändert: bitte neu entscheiden.</numerusform>
        </translation>
    </message>
</context>
</TS>
