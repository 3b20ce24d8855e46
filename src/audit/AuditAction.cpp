/*
 * Turns the fixed audit keys declared in AuditAction.h into display labels, using two tables that
 * pair each key with a German source text. QT_TRANSLATE_NOOP only marks each text for translation;
 * the translation is done at lookup time in the "AuditAction" context. actions() lists the action
 * keys in table order, label and outcomeLabel search the matching table, and outcomeOf turns a
 * lock API result code into an outcome key.
 */
#include "AuditAction.h"

#include "api/LwConstants.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// key is the string written into the trail file; label is the untranslated source text.
struct Word {
    const char *key;
    const char *label;
};

// The order here is the order actions() returns. An action key missing from this table still
// works, but its label falls back to the bare key.
constexpr Word actionWords[] = {
    {AuditAction::consoleLogin, QT_TRANSLATE_NOOP("AuditAction", "Anmeldung der Konsole")},
    {AuditAction::loginChange, QT_TRANSLATE_NOOP("AuditAction", "Login ändern")},
    {AuditAction::loginAs, QT_TRANSLATE_NOOP("AuditAction", "Anmelden als...")},
    {AuditAction::passwordChange, QT_TRANSLATE_NOOP("AuditAction", "neues Passwort")},
    {AuditAction::remoteRelease, QT_TRANSLATE_NOOP("AuditAction", "Fernfreigabe")},
    {AuditAction::remoteReleaseAll,
     QT_TRANSLATE_NOOP("AuditAction", "Fernfreigabe bei allen Schlössern")},
    {AuditAction::lockUserDelete, QT_TRANSLATE_NOOP("AuditAction", "Schlossbenutzer löschen")},
    {AuditAction::lockSystemDelete, QT_TRANSLATE_NOOP("AuditAction", "Schloss löschen")},
    {AuditAction::memberDistribute, QT_TRANSLATE_NOOP("AuditAction", "Mitarbeiter verteilen")},
    {AuditAction::stdRightsSave, QT_TRANSLATE_NOOP("AuditAction", "Standardrechte gespeichert")},
    {AuditAction::rightsApply, QT_TRANSLATE_NOOP("AuditAction", "Rechte zugewiesen")},
    {AuditAction::desiredStateApply, QT_TRANSLATE_NOOP("AuditAction", "Soll-Zustand übernommen")},
    {AuditAction::approval, QT_TRANSLATE_NOOP("AuditAction", "Freigabe durch zweite Person")},
    {AuditAction::dualControlSettings,
     QT_TRANSLATE_NOOP("AuditAction", "Vier-Augen-Prinzip eingestellt")},
    {AuditAction::reviewStart, QT_TRANSLATE_NOOP("AuditAction", "Berechtigungsprüfung begonnen")},
    {AuditAction::reviewDecision,
     QT_TRANSLATE_NOOP("AuditAction", "Berechtigungsprüfung: Entscheidungen")},
    {AuditAction::reviewFinish,
     QT_TRANSLATE_NOOP("AuditAction", "Berechtigungsprüfung abgeschlossen")},
    {AuditAction::unify, QT_TRANSLATE_NOOP("AuditAction", "Änderungen übernehmen")},
    {AuditAction::unifyAll, QT_TRANSLATE_NOOP("AuditAction", "Geräteliste aktualisieren")},
    {AuditAction::certificateTrust, QT_TRANSLATE_NOOP("AuditAction", "Zertifikat vertrauen")},
    {AuditAction::lockSystemAdd, QT_TRANSLATE_NOOP("AuditAction", "Lockwarden hinzufügen")},
    {AuditAction::lockListLoad, QT_TRANSLATE_NOOP("AuditAction", "Geräteliste laden")},
    {AuditAction::lockListSave, QT_TRANSLATE_NOOP("AuditAction", "Geräteliste speichern")},
    {AuditAction::lockListDelete, QT_TRANSLATE_NOOP("AuditAction", "Geräteliste löschen")},
    {AuditAction::exportWritten, QT_TRANSLATE_NOOP("AuditAction", "Export")},
    {AuditAction::auditExport, QT_TRANSLATE_NOOP("AuditAction", "Export des Protokolls")},
    {AuditAction::staffLoad, QT_TRANSLATE_NOOP("AuditAction", "Orvalis System laden")},
    {AuditAction::auditFailure, QT_TRANSLATE_NOOP("AuditAction", "Protokoll nicht schreibbar")},
};

// Outcome keys are only looked up; no function lists them the way actions() lists the action keys.
constexpr Word outcomeWords[] = {
    {AuditAction::ok, QT_TRANSLATE_NOOP("AuditAction", "erfolgreich")},
    {AuditAction::failed, QT_TRANSLATE_NOOP("AuditAction", "fehlgeschlagen")},
    {AuditAction::busy, QT_TRANSLATE_NOOP("AuditAction", "Schloss beschäftigt")},
    {AuditAction::rejected, QT_TRANSLATE_NOOP("AuditAction", "abgelehnt")},
    {AuditAction::noAnswer, QT_TRANSLATE_NOOP("AuditAction", "keine Antwort")},
    {AuditAction::abandoned, QT_TRANSLATE_NOOP("AuditAction", "abgebrochen")},
    {AuditAction::started, QT_TRANSLATE_NOOP("AuditAction", "gestartet")},
    {AuditAction::inserted, QT_TRANSLATE_NOOP("AuditAction", "neu angelegt")},
    {AuditAction::updated, QT_TRANSLATE_NOOP("AuditAction", "aktualisiert")},
    {AuditAction::unknownPerson, QT_TRANSLATE_NOOP("AuditAction", "Mitarbeiter unbekannt")},
    {AuditAction::noRight, QT_TRANSLATE_NOOP("AuditAction", "kein Fernfreigabe-Recht")},
    {AuditAction::controllerFailed, QT_TRANSLATE_NOOP("AuditAction", "Steuerung nicht bestätigt")},
};

// A linear, case-sensitive search that returns the first match, translated through the installed
// translator; with no translator, the result is the German source text. An unknown key comes back
// unchanged, so "reboot" is shown as "reboot".
template <size_t N> QString lookUp(const Word (&words)[N], const QString &key) {
    for (const Word &word : words) {
        if (key == QLatin1String(word.key))
            return QCoreApplication::translate("AuditAction", word.label);
    }
    return key;
}

} // namespace

// Keys are converted from Latin-1, which covers their plain ASCII spelling.
QStringList AuditAction::actions() {
    QStringList keys;
    for (const Word &word : actionWords)
        keys << QString::fromLatin1(word.key);
    return keys;
}

QString AuditAction::label(const QString &action) {
    return lookUp(actionWords, action);
}

QString AuditAction::outcomeLabel(const QString &outcome) {
    return lookUp(outcomeWords, outcome);
}

// Only 0 and the three named LW_RC codes have their own outcome; every other value, whether
// positive or negative, becomes "failed".
QString AuditAction::outcomeOf(int code) {
    switch (code) {
    case 0:
        return QString::fromLatin1(ok);
    case LW_RC_BUSY:
        return QString::fromLatin1(busy);
    case LW_RC_ABANDONED:
        return QString::fromLatin1(abandoned);
    case LW_RC_NO_ANSWER:
        return QString::fromLatin1(noAnswer);
    default:
        return QString::fromLatin1(failed);
    }
}
