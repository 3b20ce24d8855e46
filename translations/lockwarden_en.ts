<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AccessExport</name>
    <message>
        <source>PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)</source>
        <translation>PDF file (*.pdf);;HTML file (*.html);;CSV file (*.csv)</translation>
    </message>
</context>
<context>
    <name>AccessOverview</name>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Benutzernummer</source>
        <translation>Lock user no.</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Im Controller</source>
        <translation>In the controller</translation>
    </message>
    <message>
        <source>Rechte Schloss 1</source>
        <translation>Rights lock 1</translation>
    </message>
    <message>
        <source>Rechte Schloss 2</source>
        <translation>Rights lock 2</translation>
    </message>
    <message>
        <source>Rechte Schloss 3</source>
        <translation>Rights lock 3</translation>
    </message>
    <message>
        <source>nicht erreichbar</source>
        <translation>not reachable</translation>
    </message>
    <message>
        <source>Benutzer nicht gelesen</source>
        <translation>Users not read</translation>
    </message>
    <message>
        <source>kein Zugang</source>
        <translation>no access</translation>
    </message>
</context>
<context>
    <name>AccessOverviewWindow</name>
    <message>
        <source>Zugriffe</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>Exportieren...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Zugriffe: %1, %2 (%3)</source>
        <translation>Access: %1, %2 (%3)</translation>
    </message>
    <message>
        <source>Zugriffe exportieren</source>
        <translation>Export access</translation>
    </message>
    <message numerus="yes">
        <source>Eingetragen in %1 von %n Schlössern</source>
        <translation>
            <numerusform>Entered on %1 of %n lock system</numerusform>
            <numerusform>Entered on %1 of %n lock systems</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ApprovalCheck</name>
    <message>
        <source>freigegeben</source>
        <translation>approved</translation>
    </message>
    <message>
        <source>Freigabe abgelehnt: Anmeldung abgelehnt</source>
        <translation>Approval refused: login refused</translation>
    </message>
    <message>
        <source>gleiche Person</source>
        <translation>same person</translation>
    </message>
    <message>
        <source>nicht erreichbar</source>
        <translation>not reachable</translation>
    </message>
    <message>
        <source>abgebrochen</source>
        <translation>cancelled</translation>
    </message>
</context>
<context>
    <name>ApproverDialog</name>
    <message>
        <source>Zweite Person</source>
        <translation>Second person</translation>
    </message>
    <message>
        <source>Diese Aktion verlangt eine zweite Person (Vier-Augen-Prinzip).</source>
        <translation>This action needs a second person (dual control).</translation>
    </message>
    <message>
        <source>Benutzernummer</source>
        <translation>User number</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>AuditAction</name>
    <message>
        <source>Anmeldung der Konsole</source>
        <translation>Console login</translation>
    </message>
    <message>
        <source>Login ändern</source>
        <translation>Change login</translation>
    </message>
    <message>
        <source>Anmelden als...</source>
        <translation>Log in as...</translation>
    </message>
    <message>
        <source>neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Fernfreigabe</source>
        <translation>Remote release</translation>
    </message>
    <message>
        <source>Fernfreigabe bei allen Schlössern</source>
        <translation>Remote release on all lock systems</translation>
    </message>
    <message>
        <source>Schlossbenutzer löschen</source>
        <translation>Delete lock user</translation>
    </message>
    <message>
        <source>Schloss löschen</source>
        <translation>Delete lock system</translation>
    </message>
    <message>
        <source>Mitarbeiter verteilen</source>
        <translation>Distribute staff member</translation>
    </message>
    <message>
        <source>Standardrechte gespeichert</source>
        <translation>Standard rights saved</translation>
    </message>
    <message>
        <source>Änderungen übernehmen</source>
        <translation>Apply changes</translation>
    </message>
    <message>
        <source>Geräteliste aktualisieren</source>
        <translation>Update device list</translation>
    </message>
    <message>
        <source>Zertifikat vertrauen</source>
        <translation>Trust certificate</translation>
    </message>
    <message>
        <source>Lockwarden hinzufügen</source>
        <translation>Add Lockwarden</translation>
    </message>
    <message>
        <source>Geräteliste laden</source>
        <translation>Load device list</translation>
    </message>
    <message>
        <source>Geräteliste speichern</source>
        <translation>Save device list</translation>
    </message>
    <message>
        <source>Geräteliste löschen</source>
        <translation>Delete device list</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Export des Protokolls</source>
        <translation>Audit trail export</translation>
    </message>
    <message>
        <source>Orvalis System laden</source>
        <translation>Load Orvalis system</translation>
    </message>
    <message>
        <source>Protokoll nicht schreibbar</source>
        <translation>Audit trail not writable</translation>
    </message>
    <message>
        <source>erfolgreich</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>fehlgeschlagen</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>Schloss beschäftigt</source>
        <translation>lock system busy</translation>
    </message>
    <message>
        <source>abgelehnt</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>keine Antwort</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>abgebrochen</source>
        <translation>abandoned</translation>
    </message>
    <message>
        <source>gestartet</source>
        <translation>started</translation>
    </message>
    <message>
        <source>neu angelegt</source>
        <translation>created</translation>
    </message>
    <message>
        <source>aktualisiert</source>
        <translation>updated</translation>
    </message>
    <message>
        <source>Mitarbeiter unbekannt</source>
        <translation>staff member unknown</translation>
    </message>
    <message>
        <source>kein Fernfreigabe-Recht</source>
        <translation>no remote release right</translation>
    </message>
    <message>
        <source>Steuerung nicht bestätigt</source>
        <translation>controller did not confirm</translation>
    </message>
    <message>
        <source>Rechte zugewiesen</source>
        <translation>Rights assigned</translation>
    </message>
    <message>
        <source>Soll-Zustand übernommen</source>
        <translation>Desired state applied</translation>
    </message>
    <message>
        <source>Freigabe durch zweite Person</source>
        <translation>Approval by a second person</translation>
    </message>
    <message>
        <source>Vier-Augen-Prinzip eingestellt</source>
        <translation>Dual control set</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung begonnen</source>
        <translation>Access review started</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung: Entscheidungen</source>
        <translation>Access review: decisions</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung abgeschlossen</source>
        <translation>Access review finished</translation>
    </message>
</context>
<context>
    <name>AuditNotice</name>
    <message>
        <source>Konsolenprotokoll</source>
        <translation>Console audit trail</translation>
    </message>
    <message>
        <source>Das Protokoll der Konsole kann nicht geschrieben werden (%1). Die Aktion wird trotzdem ausgeführt; ihre Einträge werden nachgetragen, sobald das Schreiben wieder möglich ist.</source>
        <translation>The console&apos;s audit trail cannot be written (%1). The action is carried out all the same; its entries are added as soon as writing is possible again.</translation>
    </message>
    <message>
        <source>Konsolenprotokoll kann nicht geschrieben werden: %1</source>
        <translation>Console audit trail cannot be written: %1</translation>
    </message>
    <message numerus="yes">
        <source>Konsolenprotokoll wird wieder geschrieben, %n Einträge nachgetragen</source>
        <translation>
            <numerusform>Console audit trail is written again, %n entry added</numerusform>
            <numerusform>Console audit trail is written again, %n entries added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n verloren</source>
        <translation>
            <numerusform>, %n lost</numerusform>
            <numerusform>, %n lost</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditTableModel</name>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Konsole</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Servername</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Schlossbenutzer</source>
        <translation>Lock user</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>AuditViewer</name>
    <message>
        <source>Protokoll der Konsole</source>
        <translation>Console audit trail</translation>
    </message>
    <message>
        <source>Von</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Bis</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Host oder Servername</source>
        <translation>Host or server name</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>Personal- oder Schlossbenutzernr.</source>
        <translation>Personnel or lock user no.</translation>
    </message>
    <message>
        <source>Kette prüfen</source>
        <translation>Check chain</translation>
    </message>
    <message>
        <source>Neu laden</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Exportieren...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Alle Aktionen</source>
        <translation>All actions</translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Einträgen</source>
        <translation>
            <numerusform>%1 of %n entry</numerusform>
            <numerusform>%1 of %n entries</numerusform>
        </translation>
    </message>
    <message>
        <source>Protokoll unverändert</source>
        <translation>Audit trail unchanged</translation>
    </message>
    <message>
        <source>Kette unterbrochen: %1 ist nicht lesbar</source>
        <translation>Chain broken: %1 cannot be read</translation>
    </message>
    <message>
        <source>kein Eintrag des Protokolls</source>
        <translation>not an entry of the audit trail</translation>
    </message>
    <message>
        <source>Eintrag verändert</source>
        <translation>entry changed</translation>
    </message>
    <message>
        <source>schließt nicht an die vorige Datei an (Datei fehlt)</source>
        <translation>does not continue the previous file (a file is missing)</translation>
    </message>
    <message>
        <source>folgt nicht auf die Zeile davor (Zeile entfernt, verschoben oder eingefügt)</source>
        <translation>does not follow the line before it (a line was removed, moved or inserted)</translation>
    </message>
    <message>
        <source>Zeile abgeschnitten</source>
        <translation>line cut off</translation>
    </message>
    <message>
        <source>Kette unterbrochen: %1, Zeile %2: %3</source>
        <translation>Chain broken: %1, line %2: %3</translation>
    </message>
    <message numerus="yes">
        <source>Zeitraum %1 bis %2, %n Einträge</source>
        <translation>
            <numerusform>Period %1 to %2, %n entry</numerusform>
            <numerusform>Period %1 to %2, %n entries</numerusform>
        </translation>
    </message>
    <message>
        <source>Protokoll exportieren</source>
        <translation>Export audit trail</translation>
    </message>
    <message>
        <source>PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)</source>
        <translation>PDF file (*.pdf);;HTML file (*.html);;CSV file (*.csv)</translation>
    </message>
</context>
<context>
    <name>CertificateDetails</name>
    <message>
        <source>(unbekannt)</source>
        <translation>(unknown)</translation>
    </message>
    <message>
        <source>Das Zertifikat von &lt;b&gt;%1:%2&lt;/b&gt; ist nicht vertrauenswürdig.&lt;br/&gt;</source>
        <translation>The certificate of &lt;b&gt;%1:%2&lt;/b&gt; is not trusted.&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;br/&gt;Inhaber: %1</source>
        <translation>&lt;br/&gt;Subject: %1</translation>
    </message>
    <message>
        <source>&lt;br/&gt;Aussteller: %1</source>
        <translation>&lt;br/&gt;Issuer: %1</translation>
    </message>
    <message>
        <source>&lt;br/&gt;Gültig vom %1 bis %2</source>
        <translation>&lt;br/&gt;Valid from %1 to %2</translation>
    </message>
    <message>
        <source>&lt;br/&gt;&lt;br/&gt;Vertrauen Sie dem Zertifikat nur, wenn der Fingerabdruck mit dem des Schlosses übereinstimmt. Soll dem Zertifikat vertraut werden?</source>
        <translation>&lt;br/&gt;&lt;br/&gt;Trust the certificate only if its fingerprint matches the lock system&apos;s. Trust this certificate?</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Prüft die Kette des Konsolenprotokolls in den Dateien (ältere zuerst; ohne Datei: das eigene Protokoll), ohne Fenster. Status 0: unverändert, 1: nicht.</source>
        <translation>Checks the chain of the console&apos;s audit trail in the files (older first; without a file: the console&apos;s own trail), without a window. Status 0: unchanged, 1: not.</translation>
    </message>
    <message>
        <source>Lockwarden Studio: Konsole für vernetzte Hochsicherheitsschlösser.</source>
        <translation>Lockwarden Studio: console for networked high-security locks.</translation>
    </message>
    <message>
        <source>DATEI</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Protokolldateien für --verify-audit.</source>
        <translation>Audit trail files for --verify-audit.</translation>
    </message>
    <message>
        <source>[DATEI…]</source>
        <translation>[FILE…]</translation>
    </message>
</context>
<context>
    <name>Configurations</name>
    <message>
        <source>IP Listendatei</source>
        <translation>IP list file</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht gespeichert werden</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht gelesen werden</source>
        <translation>The file could not be read</translation>
    </message>
</context>
<context>
    <name>CtlCommandLine</name>
    <message>
        <source>Zustand jedes Schlosses der Liste (--json für Skripte).</source>
        <translation>State of every lock system of the list (--json for scripts).</translation>
    </message>
    <message>
        <source>Einstellungen und Schlossbenutzer aller erreichbaren Schlösser als PDF, HTML oder CSV, wie die Konsole sie exportiert.</source>
        <translation>Settings and lock users of every reachable lock system as PDF, HTML or CSV, as the console exports them.</translation>
    </message>
    <message>
        <source>Der Berechtigungsbericht der Schlösser als CSV.</source>
        <translation>The access report of the lock systems as CSV.</translation>
    </message>
    <message>
        <source>Die Schlösser, wie sie sind, als Soll-Zustand-Datei.</source>
        <translation>The lock systems as they are, as a desired-state file.</translation>
    </message>
    <message>
        <source>Prüft die Kette des Konsolenprotokolls (ohne Datei: das eigene Protokoll).</source>
        <translation>Checks the chain of the console&apos;s audit trail (without a file: its own trail).</translation>
    </message>
    <message>
        <source>Zeigt diese Hilfe.</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>Zeigt die Version.</source>
        <translation>Shows the version.</translation>
    </message>
    <message>
        <source>Schlossliste aus DATEI statt der Liste der Konsole.</source>
        <translation>Lock list from FILE instead of the console&apos;s list.</translation>
    </message>
    <message>
        <source>DATEI</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Einstellungen aus VERZEICHNIS statt aus denen der Konsole.</source>
        <translation>Settings from DIRECTORY instead of the console&apos;s.</translation>
    </message>
    <message>
        <source>VERZEICHNIS</source>
        <translation>DIRECTORY</translation>
    </message>
    <message>
        <source>Benutzernummer der Anmeldung (ohne: die letzte der Konsole).</source>
        <translation>User number to log in with (without: the console&apos;s last one).</translation>
    </message>
    <message>
        <source>NUMMER</source>
        <translation>NUMBER</translation>
    </message>
    <message>
        <source>Passwort aus der ersten Zeile von DATEI (nur für den Besitzer lesbar). Ohne: aus der Standardeingabe, wenn sie kein Terminal ist, sonst wird es ohne Echo abgefragt.</source>
        <translation>Password from the first line of FILE (readable by its owner only). Without: from standard input when it is not a terminal, else asked for without echo.</translation>
    </message>
    <message>
        <source>So viele Schlösser werden gleichzeitig gelesen (Vorgabe: %1).</source>
        <translation>How many lock systems are read at once (default: %1).</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>So viele Sekunden wird höchstens auf die Schlösser gewartet (Vorgabe: %1).</source>
        <translation>How many seconds to wait for the lock systems at most (default: %1).</translation>
    </message>
    <message>
        <source>SEKUNDEN</source>
        <translation>SECONDS</translation>
    </message>
    <message>
        <source>Sprache der Ausgaben: de oder en.</source>
        <translation>Language of the output: de or en.</translation>
    </message>
    <message>
        <source>Ausgabe als JSON statt als Tabelle.</source>
        <translation>Output as JSON instead of a table.</translation>
    </message>
    <message>
        <source>Format der Datei: pdf, html oder csv.</source>
        <translation>Format of the file: pdf, html or csv.</translation>
    </message>
    <message>
        <source>Hilfe: lockwarden-ctl --help</source>
        <translation>Help: lockwarden-ctl --help</translation>
    </message>
    <message>
        <source>Die Schlösser der Konsole von der Kommandozeile.</source>
        <translation>The console&apos;s lock systems from the command line.</translation>
    </message>
    <message>
        <source>Befehle:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>BEFEHL</source>
        <translation>COMMAND</translation>
    </message>
    <message>
        <source>BEFEHL [ARGUMENTE]</source>
        <translation>COMMAND [ARGUMENTS]</translation>
    </message>
    <message>
        <source>der Befehl</source>
        <translation>the command</translation>
    </message>
    <message>
        <source>Die Datei, die geschrieben wird.</source>
        <translation>The file to write.</translation>
    </message>
    <message>
        <source>Protokolldateien, ältere zuerst.</source>
        <translation>Audit trail files, older ones first.</translation>
    </message>
    <message>
        <source>[DATEI…]</source>
        <translation>[FILE…]</translation>
    </message>
    <message>
        <source>Kein Befehl angegeben.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Unbekannter Befehl &quot;%1&quot;.</source>
        <translation>Unknown command &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>export braucht --format pdf, html oder csv.</source>
        <translation>export needs --format pdf, html or csv.</translation>
    </message>
    <message>
        <source>--format: &quot;%1&quot; ist kein Format (pdf, html oder csv).</source>
        <translation>--format: &quot;%1&quot; is no format (pdf, html or csv).</translation>
    </message>
    <message>
        <source>%1 erwartet genau eine DATEI.</source>
        <translation>%1 takes exactly one FILE.</translation>
    </message>
    <message>
        <source>--user: &quot;%1&quot; ist keine Benutzernummer.</source>
        <translation>--user: &quot;%1&quot; is no user number.</translation>
    </message>
    <message>
        <source>--jobs: &quot;%1&quot; ist keine Zahl von 1 bis %2.</source>
        <translation>--jobs: &quot;%1&quot; is no number from 1 to %2.</translation>
    </message>
    <message>
        <source>--timeout: &quot;%1&quot; ist keine Zahl von 1 bis %2.</source>
        <translation>--timeout: &quot;%1&quot; is no number from 1 to %2.</translation>
    </message>
    <message>
        <source>--lang: &quot;%1&quot; ist keine Sprache (de oder en).</source>
        <translation>--lang: &quot;%1&quot; is no language (de or en).</translation>
    </message>
    <message>
        <source>Was die Soll-Zustand-Datei auf den Schlössern ändern würde (schreibt nichts; --json für Skripte).</source>
        <translation>What the desired-state file would change on the lock systems (writes nothing; --json for scripts).</translation>
    </message>
    <message>
        <source>Die Soll-Zustand-Datei.</source>
        <translation>The desired-state file.</translation>
    </message>
    <message>
        <source>Übernimmt die Soll-Zustand-Datei auf den Schlössern, mit einem Ergebnis je Änderung (--json für Skripte).</source>
        <translation>Applies the desired-state file to the lock systems, with a result per change (--json for scripts).</translation>
    </message>
    <message>
        <source>Benutzernummer der zweiten Person (Vier-Augen-Prinzip).</source>
        <translation>User number of the second person (dual control).</translation>
    </message>
    <message>
        <source>Passwort der zweiten Person aus der ersten Zeile von DATEI (nur für den Besitzer lesbar).</source>
        <translation>The second person&apos;s password from the first line of FILE (readable by its owner only).</translation>
    </message>
    <message>
        <source>--approver: &quot;%1&quot; ist keine Benutzernummer.</source>
        <translation>--approver: &quot;%1&quot; is no user number.</translation>
    </message>
    <message>
        <source>Welche Schlösser der Liste eine Berechtigungsprüfung brauchen (Status 1, wenn eines fällig ist; --json für Skripte).</source>
        <translation>Which lock systems of the list need an access review (status 1 when one is due; --json for scripts).</translation>
    </message>
    <message>
        <source>status, export, report, snapshot, plan, apply, verify-audit oder review-status</source>
        <translation>status, export, report, snapshot, plan, apply, verify-audit or review-status</translation>
    </message>
    <message>
        <source>Status:
  0  erledigt, alle Schlösser online
  1  erledigt, aber nicht alle Schlösser online (plan: Abweichungen gefunden;
     verify-audit: Kette verändert; review-status: Prüfung fällig)
  2  Fehler in Aufruf oder Eingabe
  3  Anmeldung überall abgelehnt oder kein Schloss erreichbar
  4  eine Aktion ist auf einem Schloss fehlgeschlagen</source>
        <translation>Exit status:
  0  done, every lock system online
  1  done, but not every lock system online (plan: drift found;
     verify-audit: chain changed; review-status: review due)
  2  error in the call or the input
  3  login refused everywhere or no lock system reachable
  4  an action failed on a lock system</translation>
    </message>
    <message>
        <source>%1 erwartet keine Argumente: &quot;%2&quot;.</source>
        <translation>%1 takes no arguments: &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>CtlCommands</name>
    <message>
        <source>Die Schlossliste der Konsole ist leer (--list DATEI nennt eine andere).</source>
        <translation>The console&apos;s lock list is empty (--list FILE names another one).</translation>
    </message>
    <message>
        <source>--list: Die Datei &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>--list: The file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>--list: Die Datei &quot;%1&quot; enthält kein Schloss.</source>
        <translation>--list: The file &quot;%1&quot; holds no lock system.</translation>
    </message>
    <message>
        <source>--user: Keine Benutzernummer angegeben, und die Konsole hat keine gespeichert.</source>
        <translation>--user: No user number given, and the console has none stored.</translation>
    </message>
    <message>
        <source>%1 von %2 Schlössern gelesen</source>
        <translation>%1 of %2 lock systems read</translation>
    </message>
    <message>
        <source>Abgebrochen.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht geschrieben werden.</source>
        <translation>The file &quot;%1&quot; could not be written.</translation>
    </message>
    <message numerus="yes">
        <source>%n aktive(r) Schlossbenutzer ohne Personalnummer nicht aufgenommen.</source>
        <translation>
            <numerusform>%n active lock user without a personnel number left out.</numerusform>
            <numerusform>%n active lock users without a personnel number left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n weitere(r) Schlossbenutzer einer Person auf demselben Schloss nicht aufgenommen.</source>
        <translation>
            <numerusform>%n further lock user of a person on the same lock system left out.</numerusform>
            <numerusform>%n further lock users of a person on the same lock system left out.</numerusform>
        </translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>Personalnummer %1</source>
        <translation>personnel number %1</translation>
    </message>
    <message>
        <source>Schlossbenutzer %1</source>
        <translation>lock user %1</translation>
    </message>
    <message numerus="yes">
        <source>Übernommen wird: %n Änderung(en)</source>
        <translation>
            <numerusform>Applying: %n change</numerusform>
            <numerusform>Applying: %n changes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Schloss/Schlösser</source>
        <translation>
            <numerusform>%n lock system</numerusform>
            <numerusform>%n lock systems</numerusform>
        </translation>
    </message>
    <message>
        <source>Vier-Augen-Prinzip: apply braucht --approver NUMMER und --approver-password-file DATEI.</source>
        <translation>Dual control: apply needs --approver NUMBER and --approver-password-file FILE.</translation>
    </message>
    <message>
        <source>Nicht übernommen, die zweite Person wurde nicht bestätigt:</source>
        <translation>Not applied, the second person was not confirmed:</translation>
    </message>
    <message>
        <source>%1  zuletzt geprüft %2, fällig seit %3
</source>
        <translation>%1  last reviewed %2, due since %3
</translation>
    </message>
    <message>
        <source>%1  noch nie geprüft
</source>
        <translation>%1  never reviewed
</translation>
    </message>
    <message numerus="yes">
        <source>Keine Berechtigungsprüfung fällig (%n Schloss/Schlösser).
</source>
        <translation>
            <numerusform>No access review due (%n lock system).
</numerusform>
            <numerusform>No access review due (%n lock systems).
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %1 von %n Schloss/Schlösser.
</source>
        <translation>
            <numerusform>Access review due: %1 of %n lock system.
</numerusform>
            <numerusform>Access review due: %1 of %n lock systems.
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesiredStateApply</name>
    <message>
        <source>übernommen</source>
        <translation>applied</translation>
    </message>
    <message>
        <source>fehlgeschlagen</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>geändert seit der Planung</source>
        <translation>changed since the plan</translation>
    </message>
    <message>
        <source>nicht gesendet</source>
        <translation>not sent</translation>
    </message>
</context>
<context>
    <name>DesiredStatePlan</name>
    <message>
        <source>hinzufügen</source>
        <translation>add</translation>
    </message>
    <message>
        <source>reaktivieren</source>
        <translation>reactivate</translation>
    </message>
    <message>
        <source>ändern</source>
        <translation>change</translation>
    </message>
    <message>
        <source>deaktivieren</source>
        <translation>deactivate</translation>
    </message>
    <message>
        <source>ausgenommen</source>
        <translation>exempt</translation>
    </message>
    <message>
        <source>Nachname</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>Vorname</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Rechte Schloss %1</source>
        <translation>Rights lock %1</translation>
    </message>
    <message>
        <source>nicht erreichbar</source>
        <translation>not reachable</translation>
    </message>
    <message>
        <source>Personalnummer %1</source>
        <translation>personnel number %1</translation>
    </message>
    <message>
        <source>Schlossbenutzer %1</source>
        <translation>lock user %1</translation>
    </message>
    <message>
        <source>%1 hinzufügen, %2 reaktivieren, %3 ändern, %4 deaktivieren, %5 ausgenommen, %6 nicht erreichbar</source>
        <translation>%1 to add, %2 to reactivate, %3 to change, %4 to deactivate, %5 exempt, %6 not reachable</translation>
    </message>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Servername</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Schlossbenutzer</source>
        <translation>Lock user</translation>
    </message>
    <message>
        <source>Änderungen</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>DesiredStateReader</name>
    <message>
        <source>Das Anführungszeichen wird nicht geschlossen.</source>
        <translation>The quotation mark is not closed.</translation>
    </message>
    <message>
        <source>Nach dem schließenden Anführungszeichen folgt Text.</source>
        <translation>Text follows the closing quotation mark.</translation>
    </message>
    <message>
        <source>Ein Anführungszeichen mitten im Feld (ein Feld mit &quot;;&quot; oder &quot;&quot;&quot; steht ganz in Anführungszeichen).</source>
        <translation>A quotation mark inside a field (a field holding &quot;;&quot; or &quot;&quot;&quot; is quoted as a whole).</translation>
    </message>
    <message>
        <source>Zeile %1, Spalte %2 (%3): %4</source>
        <translation>Line %1, column %2 (%3): %4</translation>
    </message>
    <message>
        <source>Zeile %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>Die Datei ist kein UTF-8-Text.</source>
        <translation>The file is no UTF-8 text.</translation>
    </message>
    <message>
        <source>Die Kopfzeile muss &quot;%1&quot; lauten.</source>
        <translation>The header line must read &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Die Zeile hat %1 Felder statt %2.</source>
        <translation>The line has %1 fields instead of %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist keine Personalnummer (eine Zahl ab 1).</source>
        <translation>&quot;%1&quot; is no personnel number (a number from 1).</translation>
    </message>
    <message>
        <source>Kein Schloss genannt.</source>
        <translation>No lock system named.</translation>
    </message>
    <message>
        <source>Das Schloss &quot;%1&quot; ist nicht in der Schlossliste.</source>
        <translation>The lock system &quot;%1&quot; is not in the lock list.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein Recht (Schloss:Recht, Schloss 1 bis 3, Recht 1 bis 99, oder &quot;Vorlage&quot;).</source>
        <translation>&quot;%1&quot; is no right (lock:right, lock 1 to 3, right 1 to 99, or &quot;Vorlage&quot;).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein Datum (JJJJ-MM-TT oder TT.MM.JJJJ).</source>
        <translation>&quot;%1&quot; is no date (YYYY-MM-DD or DD.MM.YYYY).</translation>
    </message>
    <message>
        <source>Das Ende liegt vor dem Anfang.</source>
        <translation>The end lies before the start.</translation>
    </message>
    <message>
        <source>Die Person %1 steht für das Schloss %2 schon in Zeile %3.</source>
        <translation>Person %1 is already named for lock system %2 in line %3.</translation>
    </message>
</context>
<context>
    <name>DesiredStateWindow</name>
    <message>
        <source>Soll-Zustand abgleichen</source>
        <translation>Compare desired state</translation>
    </message>
    <message>
        <source>Keine Datei gewählt</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>Datei wählen...</source>
        <translation>Choose file...</translation>
    </message>
    <message>
        <source>Ist-Zustand speichern...</source>
        <translation>Save current state...</translation>
    </message>
    <message>
        <source>Nur diese Aktion zeigen</source>
        <translation>Show this action only</translation>
    </message>
    <message>
        <source>Schloss…</source>
        <translation>Lock system…</translation>
    </message>
    <message>
        <source>Person…</source>
        <translation>Person…</translation>
    </message>
    <message>
        <source>Schloss / Aktion</source>
        <translation>Lock system / action</translation>
    </message>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Schlossbenutzer</source>
        <translation>Lock user</translation>
    </message>
    <message>
        <source>Änderungen</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Exportieren...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Alle Aktionen</source>
        <translation>All actions</translation>
    </message>
    <message>
        <source>Soll-Zustand (*.csv);;Alle Dateien (*)</source>
        <translation>Desired state (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>%1 hinzufügen · %2 reaktivieren · %3 ändern · %4 deaktivieren · %5 ausgenommen · %6 nicht erreichbar</source>
        <translation>%1 to add · %2 to reactivate · %3 to change · %4 to deactivate · %5 exempt · %6 not reachable</translation>
    </message>
    <message>
        <source>Keine Abweichungen</source>
        <translation>No differences</translation>
    </message>
    <message numerus="yes">
        <source>Keine Abweichungen auf den erreichbaren Schlössern; %n nicht erreichbar</source>
        <translation>
            <numerusform>No differences on the reachable lock systems; %n not reachable</numerusform>
            <numerusform>No differences on the reachable lock systems; %n not reachable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Abweichung(en)</source>
        <translation>
            <numerusform>%n difference</numerusform>
            <numerusform>%n differences</numerusform>
        </translation>
    </message>
    <message>
        <source>Ist-Zustand speichern</source>
        <translation>Save current state</translation>
    </message>
    <message>
        <source>Soll-Zustand (*.csv)</source>
        <translation>Desired state (*.csv)</translation>
    </message>
    <message>
        <source>Plan exportieren</source>
        <translation>Export plan</translation>
    </message>
    <message>
        <source>Soll-Zustand: %1</source>
        <translation>Desired state: %1</translation>
    </message>
    <message>
        <source>%1 Änderungen auf %2 Schlössern übernehmen?</source>
        <translation>Apply %1 changes on %2 lock systems?</translation>
    </message>
    <message>
        <source>Änderungen werden übernommen...</source>
        <translation>Applying changes...</translation>
    </message>
    <message>
        <source>Die Schlösser werden neu gelesen...</source>
        <translation>Reading the lock systems again...</translation>
    </message>
    <message>
        <source>%1 von %2 Änderungen übernommen.</source>
        <translation>%1 of %2 changes applied.</translation>
    </message>
    <message numerus="yes">
        <source>Verbleibend: %n Abweichung(en)</source>
        <translation>
            <numerusform>Left: %n difference</numerusform>
            <numerusform>Left: %n differences</numerusform>
        </translation>
    </message>
    <message>
        <source>Nicht übernommen: die zweite Person wurde nicht bestätigt.</source>
        <translation>Not applied: the second person was not confirmed.</translation>
    </message>
</context>
<context>
    <name>DualControlDialog</name>
    <message>
        <source>Vier-Augen-Prinzip</source>
        <translation>Dual control</translation>
    </message>
    <message>
        <source>Diese Aktionen verlangen eine zweite Person, die sich an jedem betroffenen Schloss selbst anmeldet:</source>
        <translation>These actions need a second person who logs in at every lock system concerned:</translation>
    </message>
    <message>
        <source>Fernfreigabe</source>
        <translation>Remote release</translation>
    </message>
    <message>
        <source>Schlossbenutzer löschen</source>
        <translation>Deleting a lock user</translation>
    </message>
    <message>
        <source>neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Standardrechte speichern</source>
        <translation>Saving the standard rights</translation>
    </message>
    <message>
        <source>Soll-Zustand übernehmen</source>
        <translation>Applying a desired state</translation>
    </message>
</context>
<context>
    <name>FleetAccessReport</name>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Benutzernummer</source>
        <translation>Lock user no.</translation>
    </message>
    <message>
        <source>Rechte Schloss 1</source>
        <translation>Rights lock 1</translation>
    </message>
    <message>
        <source>Rechte Schloss 2</source>
        <translation>Rights lock 2</translation>
    </message>
    <message>
        <source>Rechte Schloss 3</source>
        <translation>Rights lock 3</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Active</translation>
    </message>
</context>
<context>
    <name>FleetHealth</name>
    <message>
        <source>Online seit %1</source>
        <translation>Online since %1</translation>
    </message>
    <message>
        <source>Anmeldung abgelehnt seit %1</source>
        <translation>Login refused since %1</translation>
    </message>
    <message>
        <source>Zertifikat nicht vertrauenswürdig seit %1</source>
        <translation>Certificate not trusted since %1</translation>
    </message>
    <message>
        <source>Offline seit %1</source>
        <translation>Offline since %1</translation>
    </message>
    <message>
        <source>%1: anderes Zertifikat (SHA-256 %2)</source>
        <translation>%1: different certificate (SHA-256 %2)</translation>
    </message>
    <message>
        <source>zuletzt erreicht %1</source>
        <translation>last reached %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Schlösser</source>
        <translation>
            <numerusform>%n lock system</numerusform>
            <numerusform>%n lock systems</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 online</source>
        <translation>%1 online</translation>
    </message>
    <message>
        <source>%1 offline</source>
        <translation>%1 offline</translation>
    </message>
    <message numerus="yes">
        <source>%n Anmeldung abgelehnt</source>
        <translation>
            <numerusform>%n login refused</numerusform>
            <numerusform>%n logins refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zertifikat</source>
        <translation>
            <numerusform>%n certificate</numerusform>
            <numerusform>%n certificates</numerusform>
        </translation>
    </message>
    <message>
        <source>Schloss offline: %1</source>
        <translation>Lock system offline: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Schlösser offline: %1</source>
        <translation>
            <numerusform>%n lock system offline: %1</numerusform>
            <numerusform>%n lock systems offline: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FleetHealthView</name>
    <message>
        <source>Klick auf eine Zahl zeigt nur diese Schlösser; noch einmal oder Escape zeigt alle.</source>
        <translation>Click a number to show only those lock systems; click again or press Escape to show all.</translation>
    </message>
    <message>
        <source>Benachrichtigungen</source>
        <translation>Notifications</translation>
    </message>
</context>
<context>
    <name>InfoCell</name>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Die Sprache wird beim nächsten Start der Konsole gewechselt.</source>
        <translation>The language changes the next time the console starts.</translation>
    </message>
</context>
<context>
    <name>LockBusy</name>
    <message>
        <source>Das Schloss ist gerade beschäftigt. Bitte später erneut versuchen.</source>
        <translation>The lock system is busy right now. Please try again later.</translation>
    </message>
    <message>
        <source>Der Schlossbenutzer ist auf dem Schloss nicht mehr vorhanden.</source>
        <translation>The lock user no longer exists on the lock system.</translation>
    </message>
</context>
<context>
    <name>LockOperation</name>
    <message>
        <source>Zweite Person</source>
        <translation>Second person</translation>
    </message>
    <message>
        <source>Diese Aktion verlangt eine zweite Person (Vier-Augen-Prinzip).</source>
        <translation>This action needs a second person (dual control).</translation>
    </message>
</context>
<context>
    <name>LockRowSnapshot</name>
    <message>
        <source>Online: %1</source>
        <translation>Online: %1</translation>
    </message>
    <message>
        <source>Falscher User / Passwort</source>
        <translation>Wrong user / password</translation>
    </message>
    <message>
        <source>bitte Software aktualisieren</source>
        <translation>please update the software</translation>
    </message>
    <message>
        <source>keine Berechtigung</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>4-Augen-Konfiguration aktiv!</source>
        <translation>Dual control configuration active!</translation>
    </message>
    <message>
        <source>Zertifikat nicht vertrauenswürdig</source>
        <translation>Certificate not trusted</translation>
    </message>
</context>
<context>
    <name>LockTreeBuilder</name>
    <message>
        <source>Benutzer</source>
        <translation>Users</translation>
    </message>
</context>
<context>
    <name>LockwardenOverviewPrinter</name>
    <message>
        <source>Export Schlossinformationen</source>
        <translation>Export lock system information</translation>
    </message>
    <message>
        <source>PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)</source>
        <translation>PDF file (*.pdf);;HTML file (*.html);;CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Bitte warten...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Die Datei wird generiert</source>
        <translation>The file is being created</translation>
    </message>
</context>
<context>
    <name>LoginCommands</name>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>1 Schloss ist nicht erreichbar. </source>
        <translation>1 lock system cannot be reached. </translation>
    </message>
    <message>
        <source>Es sind %1 Schlösser nicht erreichbar. </source>
        <translation>%1 lock systems cannot be reached. </translation>
    </message>
    <message>
        <source>Sollen dennoch bei den übrigen das Passwort neu gesetzt werden?</source>
        <translation>Set the new password on the others all the same?</translation>
    </message>
    <message>
        <source>Falsches Passwort eingegeben</source>
        <translation>Wrong password entered</translation>
    </message>
    <message>
        <source>Das neue Passwort ist zu kurz (min. 6 Zeichen)</source>
        <translation>The new password is too short (at least 6 characters)</translation>
    </message>
    <message>
        <source>Die wiederholte Eingabe des neuen Passwortes unterscheidet sich.</source>
        <translation>The repeated new password does not match.</translation>
    </message>
    <message>
        <source>Es sind keine Schlössel online</source>
        <translation>No lock systems are online</translation>
    </message>
</context>
<context>
    <name>MemberDeletion</name>
    <message>
        <source>Soll der Schlossbenutzer wirklich gelöscht werden?</source>
        <translation>Really delete the lock user?</translation>
    </message>
    <message>
        <source>Der Schlossbenutzer wurde deaktiviert, aber die Steuerung hat das Löschen nicht bestätigt. Die Steuerung kennt ihn möglicherweise noch.</source>
        <translation>The lock user was deactivated, but the controller did not confirm the deletion. The controller may still know the user.</translation>
    </message>
</context>
<context>
    <name>MemberDistribution</name>
    <message>
        <source>Es existiert bereits %1, %2 (%3) auf dem Schloss. Daten überschreiben?</source>
        <translation>%1, %2 (%3) already exists on the lock system. Overwrite the data?</translation>
    </message>
    <message>
        <source>Es existiert bereits anderer Mitarbeiter als %1, %2 (%3) mit der selben Personalnummer auf dem Schloss.</source>
        <translation>A staff member other than %1, %2 (%3) with the same personnel number already exists on the lock system.</translation>
    </message>
    <message>
        <source>an alle Schlösser verteilen</source>
        <translation>distribute to all lock systems</translation>
    </message>
    <message>
        <source>Mitarbeiter Speichern</source>
        <translation>Save staff member</translation>
    </message>
    <message>
        <source>%1, %2 (%3) an alle Schlösser übertragen?</source>
        <translation>Transfer %1, %2 (%3) to all lock systems?</translation>
    </message>
</context>
<context>
    <name>MemberPage</name>
    <message>
        <source>&lt;FONT style=&quot;font-size:20pt&quot;&gt;Bitte warten...&lt;/FONT&gt;</source>
        <translation>&lt;FONT style=&quot;font-size:20pt&quot;&gt;Please wait...&lt;/FONT&gt;</translation>
    </message>
    <message>
        <source>&lt;FONT style=&quot;font-size:10pt&quot;&gt;ID Nummer: %1&lt;BR/&gt;</source>
        <translation>&lt;FONT style=&quot;font-size:10pt&quot;&gt;ID number: %1&lt;BR/&gt;</translation>
    </message>
    <message>
        <source>Schloss ID: %1</source>
        <translation>Lock ID: %1</translation>
    </message>
    <message>
        <source>Schloss ID: keine</source>
        <translation>Lock ID: none</translation>
    </message>
    <message>
        <source>&lt;p/&gt;&lt;b&gt;Berechtigungen Schloss %1:&lt;/b&gt;&lt;br/&gt;</source>
        <translation>&lt;p/&gt;&lt;b&gt;Permissions lock %1:&lt;/b&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;Chipkarte&lt;/li&gt;</source>
        <translation>&lt;li&gt;Chip card&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;2 aus x&lt;/li&gt;</source>
        <translation>&lt;li&gt;2 out of x&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;ohne Zeitverzögerung&lt;/li&gt;</source>
        <translation>&lt;li&gt;without time delay&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;2 Augen Öffnung&lt;/li&gt;</source>
        <translation>&lt;li&gt;Single person opening&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;EMA&lt;/li&gt;</source>
        <translation>&lt;li&gt;Intrusion alarm&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;benötigt Fernfreigabe&lt;/li&gt;</source>
        <translation>&lt;li&gt;needs remote release&lt;/li&gt;</translation>
    </message>
</context>
<context>
    <name>MemberTable</name>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Chipkarte</source>
        <translation>Chip card</translation>
    </message>
    <message>
        <source>2 aus x</source>
        <translation>2 out of x</translation>
    </message>
    <message>
        <source>ohne Zeitverz.</source>
        <translation>no time delay</translation>
    </message>
    <message>
        <source>2 Augen Öffnung</source>
        <translation>Single person opening</translation>
    </message>
    <message>
        <source>EMA</source>
        <translation>Intrusion alarm</translation>
    </message>
    <message>
        <source>Fernfreigabe</source>
        <translation>Remote release</translation>
    </message>
</context>
<context>
    <name>OverviewDocument</name>
    <message>
        <source>Lockwarden Export</source>
        <translation>Lockwarden Export</translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Schlösser</source>
        <translation>Locks</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>RA-Vor</source>
        <translation>RA-Vor</translation>
    </message>
</context>
<context>
    <name>PasswordSource</name>
    <message>
        <source>Passwortdatei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>Password file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>Passwortdatei &quot;%1&quot; ist keine Datei.</source>
        <translation>Password file &quot;%1&quot; is not a file.</translation>
    </message>
    <message>
        <source>Passwortdatei &quot;%1&quot; ist für Gruppe oder andere zugänglich (Rechte %2); erlaubt ist nur der Besitzer (chmod 600).</source>
        <translation>Password file &quot;%1&quot; is open to group or others (mode %2); only its owner may have access (chmod 600).</translation>
    </message>
    <message>
        <source>Passwortdatei &quot;%1&quot;: die erste Zeile enthält kein Passwort.</source>
        <translation>Password file &quot;%1&quot;: its first line holds no password.</translation>
    </message>
    <message>
        <source>Kein Passwort: weder --password-file noch Standardeingabe noch Terminal.</source>
        <translation>No password: neither --password-file nor standard input nor a terminal.</translation>
    </message>
    <message>
        <source>Passwort: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>Kein Passwort eingegeben.</source>
        <translation>No password entered.</translation>
    </message>
    <message>
        <source>Die Standardeingabe enthält kein Passwort in der ersten Zeile.</source>
        <translation>Standard input holds no password on its first line.</translation>
    </message>
</context>
<context>
    <name>PersonSearchView</name>
    <message>
        <source>Berechtigungsbericht</source>
        <translation>Permission report</translation>
    </message>
    <message>
        <source>%1 Treffer in einem Schloss</source>
        <translation>%1 matches in one lock system</translation>
    </message>
    <message>
        <source>%1 Treffer in %2 Schlössern</source>
        <translation>%1 matches in %2 lock systems</translation>
    </message>
    <message>
        <source>Zugriffe anzeigen...</source>
        <translation>Show access...</translation>
    </message>
    <message>
        <source>Berechtigungsbericht vom %1</source>
        <translation>Permission report of %1</translation>
    </message>
    <message>
        <source>Berechtigungsbericht exportieren</source>
        <translation>Export permission report</translation>
    </message>
</context>
<context>
    <name>RemoteRelease</name>
    <message>
        <source>Bitte warten...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Der Mitarbeiter wurde erfolgreich freigeschaltet</source>
        <translation>The staff member was released</translation>
    </message>
    <message>
        <source>Bei dem Freischaltversuch ist ein Fehler aufgetreten! Das Schloss wird gerade verwendet.</source>
        <translation>The release failed! The lock system is in use right now.</translation>
    </message>
    <message>
        <source>Bei dem Freischaltversuch ist ein Fehler aufgetreten! (%1)</source>
        <translation>The release failed! (%1)</translation>
    </message>
    <message>
        <source>Achtung: Nicht alle Schlösser sind Online. Miterbeiter bei den übrigen trotzdem freischalten?</source>
        <translation>Attention: not all lock systems are online. Release the staff member on the others all the same?</translation>
    </message>
    <message>
        <source>Soll der Schlossbenutzer fuer alle gelisteten Schlösser einmalig freigeschaltet werden?</source>
        <translation>Release the lock user once for all listed lock systems?</translation>
    </message>
    <message>
        <source>Auf dem Schloss existiert der Mitarbeiter nicht.</source>
        <translation>The staff member does not exist on the lock system.</translation>
    </message>
    <message>
        <source>Auf dem Schloss hat der Mitarbeiter kein Fernreigabe Recht.</source>
        <translation>The staff member has no remote release right on the lock system.</translation>
    </message>
    <message>
        <source>Soll der Schlossbenutzer fuer das Schloss &apos;%1&apos; einmalig freigeschaltet werden?</source>
        <translation>Release the lock user once for the lock system &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Sollen alle Schlossbenutzer mit Fernfreigabe-Recht für das Schloss &apos;%1&apos; einmalig freigeschaltet werden?</source>
        <translation>Release every lock user with the remote release right once for the lock system &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Auf dem Schloss hat kein Schlossbenutzer das Fernfreigabe-Recht.</source>
        <translation>No lock user of this lock system has the remote release right.</translation>
    </message>
    <message numerus="yes">
        <source>%n Schlossbenutzer wurden freigeschaltet.</source>
        <translation>
            <numerusform>%n lock user was released.</numerusform>
            <numerusform>%n lock users were released.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Review</name>
    <message>
        <source>Diesen Schlossbenutzer gibt es in der Prüfung nicht.</source>
        <translation>This lock user is not part of the review.</translation>
    </message>
    <message>
        <source>Die Berechtigungsprüfung ist abgeschlossen.</source>
        <translation>The access review is finished.</translation>
    </message>
    <message>
        <source>Mit diesem Schlossbenutzer meldet sich die Konsole an; er kann hier nicht entzogen werden.</source>
        <translation>The console logs in as this lock user; it cannot be revoked here.</translation>
    </message>
    <message>
        <source>Der Schlossbenutzer ist nicht mehr aktiv.</source>
        <translation>The lock user is no longer active.</translation>
    </message>
    <message>
        <source>Der Schlossbenutzer hat das Recht %1 auf Schloss %2 nicht.</source>
        <translation>The lock user does not hold right %1 on lock %2.</translation>
    </message>
    <message>
        <source>Es ist kein Recht zum Entziehen gewählt.</source>
        <translation>No right to revoke is chosen.</translation>
    </message>
    <message>
        <source>Alle Rechte zu entziehen heißt, den Zugang zu entziehen.</source>
        <translation>Revoking every right means revoking the access.</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>bestätigen</source>
        <translation>confirm</translation>
    </message>
    <message>
        <source>entziehen</source>
        <translation>revoke</translation>
    </message>
    <message>
        <source>Rechte entziehen</source>
        <translation>Revoke rights</translation>
    </message>
</context>
<context>
    <name>ReviewEvidence</name>
    <message>
        <source>Berechtigungsprüfung %1</source>
        <translation>Access review %1</translation>
    </message>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Benutzernummer</source>
        <translation>User number</translation>
    </message>
    <message>
        <source>Rechte Schloss 1</source>
        <translation>Rights lock 1</translation>
    </message>
    <message>
        <source>Rechte Schloss 2</source>
        <translation>Rights lock 2</translation>
    </message>
    <message>
        <source>Rechte Schloss 3</source>
        <translation>Rights lock 3</translation>
    </message>
    <message>
        <source>Entscheidung</source>
        <translation>Decision</translation>
    </message>
    <message>
        <source>Kommentar</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Entschieden am</source>
        <translation>Decided on</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung</source>
        <translation>Access review</translation>
    </message>
    <message>
        <source>Prüfer</source>
        <translation>Reviewer</translation>
    </message>
    <message>
        <source>Benutzernummer %1, Betriebssystem-Benutzer %2</source>
        <translation>User number %1, operating system user %2</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>nicht abgeschlossen</source>
        <translation>not finished</translation>
    </message>
    <message>
        <source>Geprüft</source>
        <translation>Reviewed</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Bestätigt</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>Zugang entzogen</source>
        <translation>Access revoked</translation>
    </message>
    <message>
        <source>Rechte entzogen</source>
        <translation>Rights revoked</translation>
    </message>
    <message>
        <source>Umfang</source>
        <translation>Scope</translation>
    </message>
    <message numerus="yes">
        <source>%n Schlossbenutzer</source>
        <translation>
            <numerusform>%n lock user</numerusform>
            <numerusform>%n lock users</numerusform>
        </translation>
    </message>
    <message>
        <source>nicht erreichbar</source>
        <translation>not reachable</translation>
    </message>
    <message>
        <source>Letzter Hash des Prüfpfads</source>
        <translation>Last hash of the audit trail</translation>
    </message>
    <message>
        <source>nicht ermittelt</source>
        <translation>not determined</translation>
    </message>
    <message>
        <source>geändert seit Beginn</source>
        <translation>changed since the start</translation>
    </message>
</context>
<context>
    <name>ReviewSchedule</name>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %n Schloss/Schlösser, noch nie geprüft</source>
        <translation>
            <numerusform>Access review due: %n lock system, never reviewed</numerusform>
            <numerusform>Access review due: %n lock systems, never reviewed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Berechtigungsprüfung fällig: %n Schloss/Schlösser, seit %1</source>
        <translation>
            <numerusform>Access review due: %n lock system, since %1</numerusform>
            <numerusform>Access review due: %n lock systems, since %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReviewStore</name>
    <message>
        <source>Die Berechtigungsprüfung kann nicht gespeichert werden (%1: %2).</source>
        <translation>The access review cannot be saved (%1: %2).</translation>
    </message>
    <message>
        <source>%1 kann nicht gelesen werden: %2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 ist zu groß.</source>
        <translation>%1 is too large.</translation>
    </message>
    <message>
        <source>%1 ist beschädigt (Zeichen %2: %3).</source>
        <translation>%1 is damaged (character %2: %3).</translation>
    </message>
    <message>
        <source>kein JSON-Objekt</source>
        <translation>no JSON object</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht angelegt werden.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>%1 ist beschädigt: %2</source>
        <translation>%1 is damaged: %2</translation>
    </message>
    <message>
        <source>unbekanntes Format</source>
        <translation>unknown format</translation>
    </message>
    <message>
        <source>ein Feld fehlt oder hat den falschen Typ</source>
        <translation>a field is missing or has the wrong type</translation>
    </message>
    <message>
        <source>ungültige Zeitangabe</source>
        <translation>invalid time</translation>
    </message>
    <message>
        <source>Schloss %1 ist unvollständig</source>
        <translation>lock system %1 is incomplete</translation>
    </message>
    <message>
        <source>gehört nicht zu %1</source>
        <translation>does not belong to %1</translation>
    </message>
    <message>
        <source>Zeile %1 ist ungültig</source>
        <translation>row %1 is invalid</translation>
    </message>
</context>
<context>
    <name>ReviewTableModel</name>
    <message>
        <source>geändert seit Beginn</source>
        <translation>changed since the start</translation>
    </message>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Personalnummer</source>
        <translation>Personnel number</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Benutzernummer</source>
        <translation>User number</translation>
    </message>
    <message>
        <source>Rechte Schloss 1</source>
        <translation>Rights lock 1</translation>
    </message>
    <message>
        <source>Rechte Schloss 2</source>
        <translation>Rights lock 2</translation>
    </message>
    <message>
        <source>Rechte Schloss 3</source>
        <translation>Rights lock 3</translation>
    </message>
    <message>
        <source>Entscheidung</source>
        <translation>Decision</translation>
    </message>
    <message>
        <source>Kommentar</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>ReviewWindow</name>
    <message>
        <source>Berechtigungsprüfung</source>
        <translation>Access review</translation>
    </message>
    <message>
        <source>Neue Berechtigungsprüfung</source>
        <translation>New access review</translation>
    </message>
    <message>
        <source>Alle Schlösser</source>
        <translation>All lock systems</translation>
    </message>
    <message>
        <source>Ausgewählte Schlösser</source>
        <translation>Selected lock systems</translation>
    </message>
    <message>
        <source>Beginnen</source>
        <translation>Begin</translation>
    </message>
    <message>
        <source>Keine Berechtigungsprüfung offen</source>
        <translation>No access review open</translation>
    </message>
    <message>
        <source>Schloss…</source>
        <translation>Lock system…</translation>
    </message>
    <message>
        <source>Person…</source>
        <translation>Person…</translation>
    </message>
    <message>
        <source>Nur diese Zeilen zeigen</source>
        <translation>Show only these rows</translation>
    </message>
    <message>
        <source>Kommentar (optional)</source>
        <translation>Comment (optional)</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Entziehen</source>
        <translation>Revoke</translation>
    </message>
    <message>
        <source>Rechte entziehen</source>
        <translation>Revoke rights</translation>
    </message>
    <message>
        <source>Einzelne Rechte der gewählten Schlossbenutzer entziehen</source>
        <translation>Revoke single rights of the selected lock users</translation>
    </message>
    <message>
        <source>Nachweis exportieren...</source>
        <translation>Export evidence...</translation>
    </message>
    <message>
        <source>Abschließen</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Alle Zeilen</source>
        <translation>All rows</translation>
    </message>
    <message>
        <source>Offen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Entschieden</source>
        <translation>Decided</translation>
    </message>
    <message>
        <source>Geändert seit Beginn</source>
        <translation>Changed since the start</translation>
    </message>
    <message>
        <source>%1 Eine Kopie liegt in %2; eine neue Berechtigungsprüfung kann beginnen.</source>
        <translation>%1 A copy is kept in %2; a new access review can begin.</translation>
    </message>
    <message>
        <source>Die Berechtigungsprüfung wird geladen...</source>
        <translation>Loading the access review...</translation>
    </message>
    <message>
        <source>Ausgewählte Schlösser (%1)</source>
        <translation>Selected lock systems (%1)</translation>
    </message>
    <message>
        <source>Alle Schlösser (%1)</source>
        <translation>All lock systems (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n Schloss/Schlösser, begonnen %1 von Benutzer %2</source>
        <translation>
            <numerusform>%n lock system, begun %1 by user %2</numerusform>
            <numerusform>%n lock systems, begun %1 by user %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nicht erreichbar</source>
        <translation>
            <numerusform>%n not reachable</numerusform>
            <numerusform>%n not reachable</numerusform>
        </translation>
    </message>
    <message>
        <source>Es ist kein Schloss gewählt.</source>
        <translation>No lock system is chosen.</translation>
    </message>
    <message>
        <source>%1 von %2 geprüft</source>
        <translation>%1 of %2 reviewed</translation>
    </message>
    <message numerus="yes">
        <source>%n geändert seit Beginn</source>
        <translation>
            <numerusform>%n changed since the start</numerusform>
            <numerusform>%n changed since the start</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zeile(n) nicht entschieden. %1: %2</source>
        <translation>
            <numerusform>%n row not decided. %1: %2</numerusform>
            <numerusform>%n rows not decided. %1: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Schloss %1: %2</source>
        <translation>Lock %1: %2</translation>
    </message>
    <message>
        <source>Keine Rechte</source>
        <translation>No rights</translation>
    </message>
    <message numerus="yes">
        <source>%n Schlossbenutzer seit Beginn geändert: bitte neu entscheiden.</source>
        <translation>
            <numerusform>%n lock user changed since the start: please decide again.</numerusform>
            <numerusform>%n lock users changed since the start: please decide again.</numerusform>
        </translation>
    </message>
    <message>
        <source>Berechtigungsprüfung abschließen</source>
        <translation>Finish the access review</translation>
    </message>
    <message>
        <source>Nicht abgeschlossen: die Entzüge wurden nicht übernommen.</source>
        <translation>Not finished: the revocations were not applied.</translation>
    </message>
    <message>
        <source>Entzüge der Berechtigungsprüfung %1</source>
        <translation>Revocations of access review %1</translation>
    </message>
    <message>
        <source>Die Entzüge werden gezeigt; &quot;Übernehmen&quot; schließt die Berechtigungsprüfung ab.</source>
        <translation>The revocations are shown; &quot;Apply&quot; finishes the access review.</translation>
    </message>
    <message>
        <source>Die Berechtigungsprüfung konnte nicht abgeschlossen werden.</source>
        <translation>The access review could not be finished.</translation>
    </message>
    <message>
        <source>abgeschlossen %1</source>
        <translation>finished %1</translation>
    </message>
    <message>
        <source>Die Berechtigungsprüfung ist abgeschlossen. Den Nachweis gibt &quot;Nachweis exportieren...&quot;.</source>
        <translation>The access review is finished. &quot;Export evidence...&quot; gives the evidence.</translation>
    </message>
    <message>
        <source>Nachweis exportieren</source>
        <translation>Export evidence</translation>
    </message>
    <message>
        <source>Die Entzüge werden gerade übernommen; bitte warten.</source>
        <translation>The revocations are being applied; please wait.</translation>
    </message>
    <message>
        <source>Die Berechtigungsprüfung konnte nicht ganz gespeichert werden.</source>
        <translation>The access review could not be saved completely.</translation>
    </message>
</context>
<context>
    <name>SearchDock</name>
    <message>
        <source>Suche</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Personen suchen: Name, Personalnummer oder Benutzernummer (Strg+F)</source>
        <translation>Find people: name, personnel number or lock user number (Ctrl+F)</translation>
    </message>
    <message>
        <source>Suchen…</source>
        <translation>Search…</translation>
    </message>
    <message>
        <source>Berechtigungsbericht</source>
        <translation>Permission report</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Soll-Zustand abgleichen</source>
        <translation>Compare desired state</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung</source>
        <translation>Access review</translation>
    </message>
</context>
<context>
    <name>SettingsTable</name>
    <message>
        <source>Parallel Code</source>
        <translation>Parallel code</translation>
    </message>
    <message>
        <source>4-Augen Öffnung</source>
        <translation>Dual control opening</translation>
    </message>
    <message>
        <source>4-Augen Konfiguration</source>
        <translation>Dual control configuration</translation>
    </message>
    <message>
        <source>Vorgegebene Reihenfolge der Schlösser</source>
        <translation>Fixed order of the locks</translation>
    </message>
    <message>
        <source>Automatische Verschließen</source>
        <translation>Automatic locking</translation>
    </message>
    <message>
        <source>Schließen benötigt Code-Eingabe</source>
        <translation>Locking needs code entry</translation>
    </message>
    <message>
        <source>Zeitverzögerung Schloss 1</source>
        <translation>Time delay lock 1</translation>
    </message>
    <message>
        <source>Zeitverzögerung Schloss 2</source>
        <translation>Time delay lock 2</translation>
    </message>
    <message>
        <source>Zeitverzögerung Schloss 3</source>
        <translation>Time delay lock 3</translation>
    </message>
    <message>
        <source>Freigabezeit Schloss 1</source>
        <translation>Release time lock 1</translation>
    </message>
    <message>
        <source>Freigabezeit Schloss 2</source>
        <translation>Release time lock 2</translation>
    </message>
    <message>
        <source>Freigabezeit Schloss 3</source>
        <translation>Release time lock 3</translation>
    </message>
    <message>
        <source>Stiller Alarm</source>
        <translation>Silent alarm</translation>
    </message>
    <message>
        <source>Alarmverzögerung</source>
        <translation>Alarm delay</translation>
    </message>
    <message>
        <source>TwinAlarm</source>
        <translation>TwinAlarm</translation>
    </message>
    <message>
        <source>Scharfschaltungscode</source>
        <translation>Arming code</translation>
    </message>
    <message>
        <source>Zwei Benutzergruppen</source>
        <translation>Two user groups</translation>
    </message>
    <message>
        <source>zweite Benutzergruppe ab</source>
        <translation>Second user group from</translation>
    </message>
    <message>
        <source>Benutzer aus einer Gruppe</source>
        <translation>Users from one group</translation>
    </message>
    <message>
        <source>Benutzer aus untersch. Gruppen</source>
        <translation>Users from different groups</translation>
    </message>
    <message>
        <source>Code Eingabe mit Pfeiltasten</source>
        <translation>Code entry with arrow keys</translation>
    </message>
    <message>
        <source>Keine Trivialcodes</source>
        <translation>No trivial codes</translation>
    </message>
    <message>
        <source>Personalnummern</source>
        <translation>Personnel numbers</translation>
    </message>
    <message>
        <source>Einstellung</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Wert</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Schlossbezeichnung</source>
        <translation>Lock system name</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>RA-Vor Version</source>
        <translation>RA-Vor version</translation>
    </message>
    <message>
        <source>Schlösser</source>
        <translation>Locks</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>Display text</translation>
    </message>
</context>
<context>
    <name>StaffBranch</name>
    <message>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>online</source>
        <translation>online</translation>
    </message>
    <message>
        <source>Anmeldung abgelehnt</source>
        <translation>login refused</translation>
    </message>
    <message>
        <source>Zertifikat</source>
        <translation>certificate</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>Zustand</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Servername</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>Schloss</source>
        <translation>Lock system</translation>
    </message>
    <message>
        <source>Schlossbenutzer</source>
        <translation>Lock users</translation>
    </message>
    <message>
        <source>Seit</source>
        <translation>Since</translation>
    </message>
    <message>
        <source>Zertifikat SHA-256:</source>
        <translation>Certificate SHA-256:</translation>
    </message>
</context>
<context>
    <name>StdRightsCommands</name>
    <message>
        <source> - Arbeite...</source>
        <translation> - Working...</translation>
    </message>
</context>
<context>
    <name>Utils</name>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>WindowApproval</name>
    <message>
        <source>Diese Aktion verlangt eine zweite Person (Vier-Augen-Prinzip).</source>
        <translation>This action needs a second person (dual control).</translation>
    </message>
    <message>
        <source>Zweite Person</source>
        <translation>Second person</translation>
    </message>
    <message>
        <source>Die Freigabe wird geprüft...</source>
        <translation>Checking the approval...</translation>
    </message>
    <message>
        <source>Kein Schloss ist online: die zweite Person kann nicht geprüft werden.</source>
        <translation>No lock system is online: the second person cannot be checked.</translation>
    </message>
</context>
<context>
    <name>addOrvalis</name>
    <message>
        <source>Orvalis</source>
        <translation>Orvalis</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Orvalis System&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Orvalis system&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Ip Adresse / Hostname</source>
        <translation>IP address / host name</translation>
    </message>
</context>
<context>
    <name>addOrvalisForm</name>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>chPasswdForm</name>
    <message>
        <source>Passwort ändern</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>UserId</source>
        <translation>User ID</translation>
    </message>
    <message>
        <source>altes Passwort</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Passwort wiederholen</source>
        <translation>Repeat password</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Benutzernummer: %1</source>
        <translation>User number: %1</translation>
    </message>
</context>
<context>
    <name>dockToolBar</name>
    <message>
        <source>dockToolBar</source>
        <translation>dockToolBar</translation>
    </message>
</context>
<context>
    <name>infoForm</name>
    <message>
        <source>Info über Lock Warden Studio</source>
        <translation>About Lock Warden Studio</translation>
    </message>
    <message>
        <source>Lock Warden Studio v.</source>
        <translation>Lock Warden Studio v.</translation>
    </message>
    <message>
        <source>Lockwarden Studio ist die Verwaltungskonsole für vernetzte Hochsicherheitsschlösser der Kestrion GmbH.

Die Software wird ohne Gewähr für die Eignung zu einem bestimmten Zweck bereitgestellt. Änderungen an Schlössern, Schlossbenutzern und Berechtigungen erfolgen in der Verantwortung des angemeldeten Administrators.</source>
        <translation>Lockwarden Studio is the administration console for networked high-security locks by Kestrion GmbH.

The software is provided without warranty of fitness for a particular purpose. Changes to locks, lock users and permissions are the responsibility of the administrator logged in.</translation>
    </message>
    <message>
        <source>© Kestrion GmbH. Alle Rechte vorbehalten.</source>
        <translation>© Kestrion GmbH. All rights reserved.</translation>
    </message>
    <message>
        <source>www.kestrion.example</source>
        <translation>www.kestrion.example</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>loadingForm</name>
    <message>
        <source>loadingForm</source>
        <translation>loadingForm</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; font-weight:600;&quot;&gt;Bitte warten...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; font-weight:600;&quot;&gt;Please wait...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>lockRightsForm</name>
    <message>
        <source>Standard Berechtigungen</source>
        <translation>Standard permissions</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:12pt; font-weight:600;&quot;&gt;Standard Berechtigungen&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:12pt; font-weight:600;&quot;&gt;Standard permissions&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>S1  S2  S3</source>
        <translation>L1  L2  L3</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;WEB Administration - WEB Master&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;WEB Administrator&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Authentifizierung (Öffnen und Schließen)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Code (PIN)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Chipkarte&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;zwei Authentifizierungen erforderlich&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Authentifizierung beim Schließen&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Öffnungsoptionen (abweichend zur globalen Einstellung)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Schnellöffnung (ohne Verzögerungs- und Sperrzeiten)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Einpersonenöffnung (ohne Vier-Augen-Prinzip)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Alarm (Einbruchmeldeanlage)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Einbruchmeldeanlage unscharf schalten (Karte)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Fernfreigabe&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;benötigt Fernfreigabe&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Web administration - web master&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Web administrator&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Authentication (opening and locking)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Code (PIN)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Chip card&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;two authentications required&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Authentication when locking&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Opening options (differing from the global setting)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Quick opening (without delay and blocking times)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Single person opening (without dual control)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Alarm (intrusion alarm system)&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;Disarm intrusion alarm system (card)&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Remote release&lt;/span&gt;&lt;/p&gt;&lt;p style=&quot;margin-top:0px; margin-bottom:0px; line-height:20px; margin-left:12px;&quot;&gt;needs remote release&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Web-Login mit initial Passwort:</source>
        <translation>Web login with initial password:</translation>
    </message>
    <message>
        <source>Kein Schlüsselbund erreichbar: das Passwort wird nur für diese Sitzung gespeichert.</source>
        <translation>No keyring reachable: the password is kept for this session only.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Der Schlüsselbund hat das Passwort nicht angenommen: es wird nur für diese Sitzung gespeichert.</source>
        <translation>The keyring did not accept the password: it is kept for this session only.</translation>
    </message>
    <message>
        <source>Rechte</source>
        <translation>Rights</translation>
    </message>
    <message>
        <source>Das Passwort muss mindestens 6 Zeichen lang sein</source>
        <translation>The password must be at least 6 characters long</translation>
    </message>
</context>
<context>
    <name>loginForm</name>
    <message>
        <source>Passwort Login</source>
        <translation>Password login</translation>
    </message>
    <message>
        <source>ID-Nummer</source>
        <translation>ID number</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>lwMessageBox</name>
    <message>
        <source>lwMessageBox</source>
        <translation>lwMessageBox</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;TextLabel&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;TextLabel&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Die Datei wurde erfolgreich gespeichert</source>
        <translation>The file was saved</translation>
    </message>
    <message>
        <source>Die Datei konnte leider nicht gespeichert werden</source>
        <translation>Sorry, the file could not be saved</translation>
    </message>
</context>
<context>
    <name>lwStudioMainForm</name>
    <message>
        <source>Lockwarden Studio</source>
        <translation>Lockwarden Studio</translation>
    </message>
    <message>
        <source>Schloss Konfiguration</source>
        <translation>Lock configuration</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Login ändern</source>
        <translation>Change login</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Lockwarden hinzufügen</source>
        <translation>Add Lockwarden</translation>
    </message>
    <message>
        <source>Geräteliste laden</source>
        <translation>Load device list</translation>
    </message>
    <message>
        <source>Geräteliste speichern</source>
        <translation>Save device list</translation>
    </message>
    <message>
        <source>Geräteliste löschen</source>
        <translation>Delete device list</translation>
    </message>
    <message>
        <source>Schloss Berechtigungen zuweisen</source>
        <translation>Assign lock permissions</translation>
    </message>
    <message>
        <source>Geräteliste aktualisieren</source>
        <translation>Update device list</translation>
    </message>
    <message>
        <source>Export (Dokumentation) der Einstellungen und Berechtigungen</source>
        <translation>Export (documentation) of the settings and permissions</translation>
    </message>
    <message>
        <source>Schlosseinstellungen</source>
        <translation>Lock settings</translation>
    </message>
    <message>
        <source>Schlossbenutzer bearbeiten</source>
        <translation>Edit lock users</translation>
    </message>
    <message>
        <source>Wochenprogramme verwalten</source>
        <translation>Manage weekly schedules</translation>
    </message>
    <message>
        <source>Protokoll einsehen</source>
        <translation>View log</translation>
    </message>
    <message>
        <source>Geräteliste Laden</source>
        <translation>Load Device List</translation>
    </message>
    <message>
        <source>Geräteliste Speichern</source>
        <translation>Save Device List</translation>
    </message>
    <message>
        <source>Orvalis System laden</source>
        <translation>Load Orvalis system</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Globale Einstellungen</source>
        <translation>Global settings</translation>
    </message>
    <message>
        <source>Benutzermatrix verwalten</source>
        <translation>Manage user matrix</translation>
    </message>
    <message>
        <source>Protokoll der Konsole...</source>
        <translation>Console audit trail...</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Lockwarden Studio Version %1</source>
        <translation>Lockwarden Studio Version %1</translation>
    </message>
    <message>
        <source>Lockwarden Schlösser</source>
        <translation>Lockwarden lock systems</translation>
    </message>
    <message>
        <source>Zustand</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Im Browser öffnen</source>
        <translation>Open in browser</translation>
    </message>
    <message>
        <source>Aktualisieren</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Anmelden als...</source>
        <translation>Log in as...</translation>
    </message>
    <message>
        <source>Änderungen übernehmen</source>
        <translation>Apply changes</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Fernfreigabe</source>
        <translation>Remote release</translation>
    </message>
    <message>
        <source>Fernfreigabe bei allen Schlössern</source>
        <translation>Remote release on all lock systems</translation>
    </message>
    <message>
        <source>Zertifikat vertrauen...</source>
        <translation>Trust certificate...</translation>
    </message>
    <message>
        <source>Die Lockwarden Liste wurde verändert. Soll die Liste gespeichert werden?</source>
        <translation>The Lockwarden list was changed. Save the list?</translation>
    </message>
    <message>
        <source>Ein User wird noch global gespeichert. Trotzdem beenden?</source>
        <translation>A user is still being saved on all lock systems. Quit anyway?</translation>
    </message>
    <message>
        <source>Sollen wirklich alle Verbindungen entfernt werden?</source>
        <translation>Really remove all connections?</translation>
    </message>
    <message>
        <source>Zertifikat vertrauen</source>
        <translation>Trust certificate</translation>
    </message>
    <message>
        <source>Fernfreigabe aller Schlossbenutzer...</source>
        <translation>Remote release of all lock users...</translation>
    </message>
    <message>
        <source>Soll-Zustand abgleichen...</source>
        <translation>Compare desired state...</translation>
    </message>
    <message>
        <source>Vier-Augen-Prinzip...</source>
        <translation>Dual control...</translation>
    </message>
    <message>
        <source>Berechtigungsprüfung...</source>
        <translation>Access review...</translation>
    </message>
</context>
<context>
    <name>newLockwardenForm</name>
    <message>
        <source>Neues Lock Warden Schloss hinzufügen</source>
        <translation>Add new Lock Warden lock system</translation>
    </message>
    <message>
        <source>Hosname / IP</source>
        <translation>Host name / IP</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
