/*
 * Renders the systems from a fleet read, in their given order, either as one compact JSON line or
 * as an aligned text table with a header row.
 */
#include "StatusReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

QByteArray StatusReport::json(const QList<FleetReader::System> &systems) {
    QJsonArray list;
    for (const FleetReader::System &system : systems) {
        QJsonObject entry;
        entry.insert(QStringLiteral("host"), system.hostPort);
        entry.insert(QStringLiteral("server"), system.server);
        entry.insert(QStringLiteral("state"), FleetReader::categoryName(system.category));
        // An empty fingerprint becomes JSON null rather than an empty string, and so does an
        // invalid since time below; a valid time is written in UTC ISO form.
        entry.insert(QStringLiteral("fingerprint"),
                     system.fingerprint.isEmpty()
                         ? QJsonValue(QJsonValue::Null)
                         : QJsonValue(QString::fromLatin1(system.fingerprint)));
        entry.insert(QStringLiteral("lockUsers"), system.lockUsers);
        entry.insert(QStringLiteral("since"),
                     system.since.isValid() ? QJsonValue(system.since.toUTC().toString(Qt::ISODate))
                                            : QJsonValue(QJsonValue::Null));
        list.append(entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("systems"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

QString StatusReport::stateText(FleetHealth::Category category) {
    switch (category) {
    case FleetHealth::Online:
        return tr("online");
    case FleetHealth::Refused:
        return tr("Anmeldung abgelehnt");
    case FleetHealth::Certificate:
        return tr("Zertifikat");
    // Every category other than the three named here reads as offline.
    default:
        return tr("offline");
    }
}

QString StatusReport::table(const QList<FleetReader::System> &systems, const QDateTime &now) {
    constexpr int columns = 5;
    QList<std::array<QString, columns>> rows;
    rows.append(
        {tr("Zustand"), tr("Servername"), tr("Schloss"), tr("Schlossbenutzer"), tr("Seit")});
    for (const FleetReader::System &system : systems) {
        rows.append({stateText(system.category), system.server, system.hostPort,
                     system.category == FleetHealth::Online ? QString::number(system.lockUsers)
                                                            : QStringLiteral("-"),
                     system.since.isValid() ? FleetHealth::timeText(system.since, now)
                                            : QStringLiteral("-")});
    }
    // Each column is as wide as its longest cell, header included.
    std::array<qsizetype, columns> widths{};
    for (const auto &row : std::as_const(rows)) {
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            // Every column but the last is padded to its width plus two spaces; with a state
            // column of width 6, "online" takes 8 characters before the server name.
            line += c + 1 < columns ? rows[r][c].leftJustified(widths[c] + 2) : rows[r][c];
        }
        // Trimming drops the padding that would trail when the last cell is empty.
        out += line.trimmed() + QLatin1Char('\n');
        if (r == 0)
            continue;
        // Row r after the header row belongs to systems[r - 1], because the rows were appended in
        // that order.
        const FleetReader::System &system = systems[r - 1];
        if (!system.fingerprint.isEmpty()) {
            out += QStringLiteral("    %1 %2\n")
                       .arg(tr("Zertifikat SHA-256:"), QString::fromLatin1(system.fingerprint));
        }
    }
    return out;
}
