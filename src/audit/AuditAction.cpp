#include "AuditAction.h"

#include "api/LwConstants.h"

#include <QHash>

namespace {

struct Word {
    const char *key;
    const char *label;
};

constexpr Word actionWords[] = {
    {AuditAction::consoleLogin, "Anmeldung der Konsole"},
    {AuditAction::loginChange, "Login ändern"},
    {AuditAction::loginAs, "Anmelden als..."},
    {AuditAction::passwordChange, "neues Passwort"},
    {AuditAction::remoteRelease, "Fernfreigabe"},
    {AuditAction::remoteReleaseAll, "Fernfreigabe bei allen Schlössern"},
    {AuditAction::lockUserDelete, "Schlossbenutzer löschen"},
    {AuditAction::lockSystemDelete, "Schloss löschen"},
    {AuditAction::memberDistribute, "Mitarbeiter verteilen"},
    {AuditAction::stdRightsSave, "Standardrechte gespeichert"},
    {AuditAction::unify, "Änderungen übernehmen"},
    {AuditAction::unifyAll, "Geräteliste aktualisieren"},
    {AuditAction::certificateTrust, "Zertifikat vertrauen"},
    {AuditAction::lockSystemAdd, "Lockwarden hinzufügen"},
    {AuditAction::lockListLoad, "Geräteliste laden"},
    {AuditAction::lockListSave, "Geräteliste speichern"},
    {AuditAction::lockListDelete, "Geräteliste löschen"},
    {AuditAction::exportWritten, "Export"},
    {AuditAction::auditExport, "Export des Protokolls"},
    {AuditAction::staffLoad, "Orvalis System laden"},
    {AuditAction::auditFailure, "Protokoll nicht schreibbar"},
};

constexpr Word outcomeWords[] = {
    {AuditAction::ok, "erfolgreich"},
    {AuditAction::failed, "fehlgeschlagen"},
    {AuditAction::busy, "Schloss beschäftigt"},
    {AuditAction::rejected, "abgelehnt"},
    {AuditAction::noAnswer, "keine Antwort"},
    {AuditAction::abandoned, "abgebrochen"},
    {AuditAction::started, "gestartet"},
    {AuditAction::inserted, "neu angelegt"},
    {AuditAction::updated, "aktualisiert"},
    {AuditAction::unknownPerson, "Mitarbeiter unbekannt"},
    {AuditAction::noRight, "kein Fernfreigabe-Recht"},
};

template <size_t N> QString lookUp(const Word (&words)[N], const QString &key) {
    for (const Word &word : words) {
        if (key == QLatin1String(word.key))
            return QString::fromUtf8(word.label);
    }
    return key;
}

} // namespace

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
