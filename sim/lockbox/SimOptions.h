#pragma once

#include "BoxSettings.h"
#include "FaultPlan.h"

#include <QHostAddress>
#include <QList>
#include <QStringList>

// Command line of lockbox-sim.
struct SimOptions {
    QHostAddress listen = QHostAddress::LocalHost;
    bool http = true;
    QList<int> ports{0};
    bool tls = false;
    QList<int> tlsPorts;
    QString certFile;
    QString keyFile;
    int boxes = 1;
    BoxSettings box; // settings of box 0; the others derive from it
    FaultPlan fault;

    enum ParseResult { Ok, Error, HelpShown };
    static ParseResult parse(const QStringList &arguments, SimOptions *out, QString *error);

    // Settings of box i: server name with a suffix, its own database file.
    BoxSettings boxSettings(int i) const;
    // Port of box i for a port list (one value: consecutive ports, 0 stays 0).
    static int portFor(const QList<int> &ports, int i);
};
