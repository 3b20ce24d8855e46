#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

// Runs lockbox-sim, the stand-in lock network box, as a child process for a test: on free
// loopback ports (plain HTTP and/or HTTPS, one or more boxes), with file databases in a private
// temporary directory that the test can read back. Stops the process on destruction.
//
//     LockboxSim sim;
//     QVERIFY2(sim.start({.transport = LockboxSim::Https}), qPrintable(sim.errorString()));
//     login to 127.0.0.1:sim.tlsPort() as LockboxSim::AdminId / LockboxSim::adminPassword()
//     QCOMPARE(sim.query(0, "SELECT COUNT(*) FROM CHANGES").value(0).value(0).toInt(), 1);
class LockboxSim {
public:
    enum Transport { Http = 1, Https = 2, Both = 3 };

    struct Options {
        Transport transport = Both;
        int boxes = 1;
        // Certificate pair from the build's certs directory: "" for cert.pem/key.pem, "2" for
        // cert2.pem/key2.pem.
        QString certificate;
        // Further lockbox-sim options, e.g. {"--members", "2500", "--fault", "slow=200"}.
        QStringList arguments;
    };

    // Seeded administrator of every box unless the options say otherwise.
    static constexpr qint64 AdminId = 4711;
    static QString adminPassword() { return QStringLiteral("Tresor-2024"); }
    // A seeded member with the administrator's password but without right 1.
    static constexpr qint64 NoRightId = AdminId + 1;

    LockboxSim();
    ~LockboxSim();
    LockboxSim(const LockboxSim &) = delete;
    LockboxSim &operator=(const LockboxSim &) = delete;

    // Starts the stand-in and waits for its "ready" line. Returns false with errorString().
    bool start(const Options &options);
    bool start() { return start(Options()); }
    // Stops it (SIGTERM, or SIGKILL when hard) and starts it again on the same ports with the
    // same databases; certificate, when given, replaces the certificate pair.
    bool restart(const QString &certificate = QString(), bool hard = false);
    void stop(bool hard = false);
    bool isRunning() const;
    QString errorString() const { return error_; }

    int boxes() const { return static_cast<int>(boxes_.size()); }
    quint16 httpPort(int box = 0) const;
    quint16 tlsPort(int box = 0) const;
    QString dbPath(int box = 0) const;

    // Certificate the stand-in presents for a pair name ("" or "2"), and its SHA-256 digest.
    static QString certificateFile(const QString &certificate = QString());
    static QSslCertificate certificate(const QString &certificate = QString());
    static QByteArray certificateSha256(const QString &certificate = QString());

    // Control endpoint. box -1 means every box. cmd -1: every command.
    bool setFault(const QString &mode, const QString &arg = QString(), int cmd = -1, int box = -1);
    bool clearFault(int box = -1) { return setFault(QStringLiteral("none"), {}, -1, box); }
    // Changes what a running box reports: keys apiVersion, dualControl, onlySsl, serverName.
    bool configure(const QList<QPair<QString, QString>> &values, int box = -1);
    // Overwrites bytes of the configuration record the box reports from `offset` on.
    bool setRecordBytes(int offset, const QByteArray &bytes, int box = -1);
    // Runs one SQL statement on the box's database from outside the API (set-up of a test).
    bool exec(int box, const QString &sql);
    // Adds a second administrator to `box`: an active member with `persNumber`, `password` and
    // right 1, who may log in (database id 95000, lock user 240).
    bool addAdministrator(int box, qint64 persNumber, const QString &password);
    bool expireSessions(int box = -1);
    // Number of API requests the box has served, or -1.
    int requestCount(int box = 0);
    // Number of API requests whose connection the client closed while the box still held back
    // their answer (a slow or silent fault), or -1.
    int unansweredCount(int box = 0);

    // Reads the box's database (read-only): rows of the statement, each a list of values.
    QList<QVariantList> query(int box, const QString &sql) const;
    // First value of the first row, or an invalid QVariant.
    QVariant value(int box, const QString &sql) const;

private:
    struct Box {
        quint16 http = 0;
        quint16 https = 0;
        QString db;
    };

    bool launch(const QStringList &arguments);
    bool control(int box, const QByteArray &pathAndQuery, QByteArray *body = nullptr);
    // The number a control request answers, or -1.
    int controlNumber(int box, const char *path);
    QStringList portArguments() const;

    Options options_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QList<Box> boxes_;
    QString error_;
};
