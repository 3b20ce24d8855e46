#pragma once

// The requests the console sends to one lock system from start until its member tree can be
// shown, as a small state machine for the fleet benchmark's reference drivers: the four-step
// connection chain (hardware code, login, hardware information, configuration record), the
// controller list and the two member queries with all their GETROWS pages. Replies are read
// with QXmlStreamReader, rows into a vector of string lists. Transport is the caller's job:
//
//     FleetRequestChain chain(adminId, password);
//     while (!chain.finished()) { send chain.query(); chain.handle(body of the reply); }

#include "api/LwSqlStatements.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

class FleetRequestChain {
public:
    FleetRequestChain(qint64 userNumber, const QString &password)
        : m_login("password=" + QUrl::toPercentEncoding(password) +
                  "&identnr=" + QByteArray::number(userNumber) + "&cmd=11") {}

    bool finished() const { return m_step == Done || m_step == Failed; }
    bool failed() const { return m_step == Failed; }
    int requests() const { return m_requests; }
    // "session=…" once the login was answered, for further requests of the caller's own.
    QByteArray session() const { return m_session; }
    const std::vector<QStringList> &memberRows() const { return m_memberRows; }
    const std::vector<QStringList> &rightRows() const { return m_rightRows; }

    // Query string of the next request (empty for the hardware code, which has none).
    QByteArray query() const {
        switch (m_step) {
        case HardwareCode:
            return QByteArray();
        case Login:
            return "session=&" + m_login;
        case HardwareInformation:
            return m_session + "&cmd=9";
        case Configuration:
            return m_session + "&cmd=10";
        case Controller:
            return m_session + "&cmd=14&dvcmd=3";
        case MembersQuery:
            return m_session +
                   "&query=" + QUrl::toPercentEncoding(LwSqlStatements::selectMembers()) +
                   "&cmd=8&dbcmd=1";
        case RightsQuery:
            return m_session +
                   "&query=" + QUrl::toPercentEncoding(LwSqlStatements::selectRights()) +
                   "&cmd=8&dbcmd=1";
        case MembersRows:
        case RightsRows:
            return m_session + "&cmd=8&dbcmd=2";
        case Done:
        case Failed:
            break;
        }
        return QByteArray();
    }

    // Takes the reply body to query() and moves on; a reply that breaks the chain ends it.
    void handle(const QByteArray &body) {
        ++m_requests;
        const Fields f = fields(body);
        if (!f.valid) {
            m_step = Failed;
            return;
        }
        switch (m_step) {
        case HardwareCode:
            m_step = f.hardwareCode.isEmpty() || f.version.isEmpty() ? Failed : Login;
            break;
        case Login:
            if (f.rc != QLatin1String("0") || f.session.isEmpty()) {
                m_step = Failed;
                break;
            }
            m_session = "session=" + QUrl::toPercentEncoding(f.session);
            m_step = HardwareInformation;
            break;
        case HardwareInformation:
            m_step = f.dualControl == QLatin1String("1") ? Failed : Configuration;
            break;
        case Configuration:
            m_step = recordAccepted(f) ? Controller : Failed;
            break;
        case Controller:
            m_controller = f.data.split(QLatin1Char(';'));
            m_step = MembersQuery;
            break;
        case MembersQuery:
        case RightsQuery:
            m_step = f.rc != QLatin1String("0") ? Failed : Step(m_step + 1);
            break;
        case MembersRows:
        case RightsRows: {
            std::vector<QStringList> &rows = m_step == MembersRows ? m_memberRows : m_rightRows;
            const size_t before = rows.size();
            if (!readRows(f.data, &rows)) {
                m_step = Failed;
                break;
            }
            // A page without rows that still claims more would never end: stop there too.
            if (f.finished == QLatin1String("0") && rows.size() > before)
                break;
            m_step = m_step == MembersRows ? RightsQuery : Done;
            break;
        }
        case Done:
        case Failed:
            break;
        }
    }

private:
    enum Step {
        HardwareCode,
        Login,
        HardwareInformation,
        Configuration,
        Controller,
        MembersQuery,
        MembersRows,
        RightsQuery,
        RightsRows,
        Done,
        Failed
    };

    // The reply elements this chain looks at.
    struct Fields {
        bool valid = false;
        QString rc, hardwareCode, version, session, dualControl, record, size, crc, data, finished;
    };

    static Fields fields(const QByteArray &body) {
        Fields f;
        QXmlStreamReader xml(body);
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("apInterface"))
            return f;
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            QString *target = name == QLatin1String("rc")               ? &f.rc
                              : name == QLatin1String("hardwareCode")   ? &f.hardwareCode
                              : name == QLatin1String("version")        ? &f.version
                              : name == QLatin1String("session")        ? &f.session
                              : name == QLatin1String("dualConfActive") ? &f.dualControl
                              : name == QLatin1String("struct")         ? &f.record
                              : name == QLatin1String("size")           ? &f.size
                              : name == QLatin1String("crc")            ? &f.crc
                              : name == QLatin1String("data")           ? &f.data
                              : name == QLatin1String("finished")       ? &f.finished
                                                                        : nullptr;
            if (target)
                *target = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        f.valid = !xml.hasError();
        return f;
    }

    // 484 bytes whose byte sum is the reported checksum.
    static bool recordAccepted(const Fields &f) {
        const QByteArray record = QByteArray::fromBase64(f.record.toLatin1());
        bool sizeOk = false;
        bool crcOk = false;
        const int size = f.size.toInt(&sizeOk);
        const qint64 crc = f.crc.toLongLong(&crcOk);
        qint64 sum = 0;
        for (const char byte : record)
            sum += static_cast<unsigned char>(byte);
        return sizeOk && crcOk && size == 484 && record.size() == 484 && sum == crc;
    }

    // `<row><c>…</c>…</row>…` into one string list per row.
    static bool readRows(const QString &fragment, std::vector<QStringList> *rows) {
        QXmlStreamReader xml;
        xml.addData(QByteArrayLiteral("<rows>"));
        xml.addData(fragment.toUtf8());
        xml.addData(QByteArrayLiteral("</rows>"));
        if (!xml.readNextStartElement())
            return false;
        while (xml.readNextStartElement()) {
            QStringList columns;
            while (xml.readNextStartElement())
                columns.append(xml.readElementText());
            rows->push_back(std::move(columns));
        }
        return !xml.hasError();
    }

    QByteArray m_login;
    QByteArray m_session;
    Step m_step = HardwareCode;
    int m_requests = 0;
    QStringList m_controller;
    std::vector<QStringList> m_memberRows;
    std::vector<QStringList> m_rightRows;
};
