#pragma once

#include <QString>

// What one stand-in box is and reports about itself.
struct BoxSettings {
    int index = 0;
    QString serverName = QStringLiteral("Tresorraum");
    qint64 adminId = 4711;
    QString adminPassword = QStringLiteral("Tresor-2024");
    int locks = 3;
    QString apiVersion = QStringLiteral("2.4");
    int members = 40;
    quint32 seed = 1;
    QString dbPath = QStringLiteral(":memory:");
    bool dualControl = false;
    bool onlySsl = false;
    int pageSize = 100;
};
