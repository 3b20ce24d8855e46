#include "LockboxSim.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <atomic>

namespace {

// Start-up and control guards: generous, they only stop a broken run from hanging.
constexpr int StartTimeoutMs = 30000;
// Extra start-up time per box: with 50 boxes the deadline is 30000 + 50 * 100 = 35000 ms.
constexpr int StartMsPerBox = 100;
// Limit for each connect, TLS handshake and reply read in control.
constexpr int ControlTimeoutMs = 10000;

// The directory from LwTest::simDirectory wins. Otherwise the search checks the test program's
// directory and then up to three parents for sim/lockbox-sim.
QString simProgram() {
    QString dir = LwTest::simDirectory();
    if (dir.isEmpty()) {
        // Not started by CTest: look for the build's sim directory above the test program.
        QDir d(QCoreApplication::applicationDirPath());
        for (int i = 0; i < 4 && dir.isEmpty(); ++i) {
            if (QFileInfo::exists(d.filePath(QStringLiteral("sim/lockbox-sim"))))
                dir = d.filePath(QStringLiteral("sim"));
            d.cdUp();
        }
    }
    return dir + QStringLiteral("/lockbox-sim");
}

// Certificates and keys are looked up in a certs directory next to the program.
QString certDirectory() {
    return QFileInfo(simProgram()).absolutePath() + QStringLiteral("/certs");
}

// Ports are joined in box order, for example 40001,40002.
QString joinPorts(const QList<quint16> &ports) {
    QStringList parts;
    for (quint16 p : ports)
        parts.append(QString::number(p));
    return parts.join(QLatin1Char(','));
}

} // namespace

LockboxSim::LockboxSim() = default;

LockboxSim::~LockboxSim() {
    stop();
}

// A certificate name N maps to certN.pem. launch uses keyN.pem for the matching key.
QString LockboxSim::certificateFile(const QString &certificate) {
    return certDirectory() + QStringLiteral("/cert%1.pem").arg(certificate);
}

// The first certificate in the file, or a null certificate when the file yields none.
QSslCertificate LockboxSim::certificate(const QString &certificate) {
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certificateFile(certificate));
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

QByteArray LockboxSim::certificateSha256(const QString &certificate) {
    return LockboxSim::certificate(certificate).digest(QCryptographicHash::Sha256);
}

// Ends any earlier run and gets a fresh temporary directory for the database. The ports passed
// here are "0"; the real ports are taken from the process's output in launch.
bool LockboxSim::start(const Options &options) {
    stop();
    options_ = options;
    boxes_.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        error_ = QStringLiteral("cannot create a temporary directory");
        return false;
    }
    QStringList args{QStringLiteral("--boxes"), QString::number(options.boxes),
                     QStringLiteral("--db"), dir_->filePath(QStringLiteral("box.sqlite"))};
    if (options.transport & Http)
        args << QStringLiteral("--port") << QStringLiteral("0");
    if (options.transport & Https)
        args << QStringLiteral("--tls-port") << QStringLiteral("0");
    return launch(args);
}

// Hands back the ports the boxes reported, so that a restart asks for the same ports again.
QStringList LockboxSim::portArguments() const {
    QList<quint16> http, https;
    for (const Box &b : boxes_) {
        http.append(b.http);
        https.append(b.https);
    }
    QStringList args;
    if (options_.transport & Http)
        args << QStringLiteral("--port") << joinPorts(http);
    if (options_.transport & Https)
        args << QStringLiteral("--tls-port") << joinPorts(https);
    return args;
}

// Needs a successful start: it reuses the ports and the database path in dir_. A null certificate
// keeps the current one. The arguments are built before stop, and boxes_ is replaced only if the
// new launch succeeds.
bool LockboxSim::restart(const QString &certificate, bool hard) {
    if (boxes_.isEmpty() || !dir_) {
        error_ = QStringLiteral("restart before a successful start");
        return false;
    }
    if (!certificate.isNull())
        options_.certificate = certificate;
    const QStringList args =
        QStringList{QStringLiteral("--boxes"), QString::number(options_.boxes),
                    QStringLiteral("--db"), dir_->filePath(QStringLiteral("box.sqlite"))} +
        portArguments();
    stop(hard);
    return launch(args);
}

// Certificate and key are added only for HTTPS. The caller's extra arguments from options come
// last.
bool LockboxSim::launch(const QStringList &baseArguments) {
    QStringList args = baseArguments;
    if (options_.transport & Https) {
        args << QStringLiteral("--cert") << certificateFile(options_.certificate)
             << QStringLiteral("--key")
             << certDirectory() + QStringLiteral("/key%1.pem").arg(options_.certificate);
    }
    args += options_.arguments;

    process_ = std::make_unique<QProcess>();
    LwTest::endWithTest(*process_);
    // The stand-in's diagnostics (and sanitizer reports) go to the test's own log.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process_->setReadChannel(QProcess::StandardOutput);
    process_->start(simProgram(), args);
    if (!process_->waitForStarted(StartTimeoutMs)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(simProgram(), process_->errorString());
        return false;
    }

    QList<Box> boxes;
    QByteArray pending;
    // Every box fills a database of its own first: a large fleet needs longer.
    const QDeadlineTimer deadline(StartTimeoutMs + StartMsPerBox * options_.boxes);
    for (;;) {
        // Blocks only when no whole line is buffered yet, since one read can bring several lines.
        if (!process_->canReadLine() && !process_->waitForReadyRead(deadline.remainingTime())) {
            error_ = QStringLiteral("lockbox-sim did not get ready (see its messages above)");
            stop(true);
            return false;
        }
        bool ready = false;
        while (process_->canReadLine()) {
            const QString line = QString::fromUtf8(process_->readLine()).trimmed();
            if (line == QLatin1String("ready")) {
                ready = true;
                break;
            }
            // Lines other than "ready" and "box ..." are skipped.
            if (!line.startsWith(QLatin1String("box ")))
                continue;
            Box box;
            // Everything after " db=" is the path, spaces included. Without " db=", db is -1,
            // left(-1) returns the whole line and the path stays empty.
            const qsizetype db = line.indexOf(QLatin1String(" db="));
            box.db = db < 0 ? QString() : line.mid(db + 4);
            for (const QString &token : line.left(db).split(QLatin1Char(' '))) {
                const quint16 port =
                    static_cast<quint16>(token.section(QLatin1Char(':'), -1).toUInt());
                if (token.startsWith(QLatin1String("http=")))
                    box.http = port;
                else if (token.startsWith(QLatin1String("https=")))
                    box.https = port;
            }
            boxes.append(box);
        }
        if (ready)
            break;
    }
    // A count that differs from options.boxes fails the start and kills the process.
    if (boxes.size() != options_.boxes) {
        error_ = QStringLiteral("lockbox-sim reported %1 boxes").arg(boxes.size());
        stop(true);
        return false;
    }
    boxes_ = boxes;
    return true;
}

// A graceful stop sends terminate, a hard one kill. If the process has not ended within the
// timeout, it is killed. The QProcess is always released, whether or not it still ran.
void LockboxSim::stop(bool hard) {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        if (hard)
            process_->kill();
        else
            process_->terminate();
        if (!process_->waitForFinished(StartTimeoutMs)) {
            process_->kill();
            process_->waitForFinished(StartTimeoutMs);
        }
    }
    process_.reset();
}

bool LockboxSim::isRunning() const {
    return process_ && process_->state() == QProcess::Running;
}

// An index out of range yields the fields of a default-constructed Box.
quint16 LockboxSim::httpPort(int box) const {
    return boxes_.value(box).http;
}

quint16 LockboxSim::tlsPort(int box) const {
    return boxes_.value(box).https;
}

QString LockboxSim::dbPath(int box) const {
    return boxes_.value(box).db;
}

// Uses plain HTTP whenever the box has an HTTP port and TLS only otherwise.
bool LockboxSim::control(int box, const QByteArray &pathAndQuery, QByteArray *body) {
    if (box < 0 || box >= boxes_.size()) {
        error_ = QStringLiteral("no box %1").arg(box);
        return false;
    }
    const Box &b = boxes_[box];
    std::unique_ptr<QTcpSocket> socket;
    if (b.http != 0) {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), b.http);
        if (!socket->waitForConnected(ControlTimeoutMs)) {
            error_ = socket->errorString();
            return false;
        }
    } else {
        // TLS only: trust exactly the stand-in's own certificate.
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration conf = ssl->sslConfiguration();
        conf.setCaCertificates({certificate(options_.certificate)});
        ssl->setSslConfiguration(conf);
        ssl->setPeerVerifyName(QStringLiteral("localhost"));
        ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), b.https);
        if (!ssl->waitForEncrypted(ControlTimeoutMs)) {
            error_ = ssl->errorString();
            return false;
        }
        socket = std::move(ssl);
    }
    // "Connection: close" lets the server end the connection, and that end marks the end of the
    // reply in the loop below.
    socket->write("GET " + pathAndQuery +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    const QDeadlineTimer deadline(ControlTimeoutMs);
    while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            reply += socket->readAll();
    }
    // Collects bytes still buffered after the peer closed.
    reply += socket->readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    // Only a 200 status with a complete header counts. On failure error_ keeps the first 200 bytes
    // of the reply.
    const bool ok = reply.startsWith("HTTP/1.1 200") && split > 0;
    if (body)
        *body = split > 0 ? reply.mid(split + 4) : QByteArray();
    if (!ok)
        error_ = QString::fromUtf8(reply.left(200));
    return ok;
}

// box < 0 sends to every box and cmd < 0 omits the cmd parameter. control comes first in the &&,
// so every box is asked even after one fails.
bool LockboxSim::setFault(const QString &mode, const QString &arg, int cmd, int box) {
    QByteArray path = "/lwsim/fault?mode=" + QUrl::toPercentEncoding(mode) +
                      "&arg=" + QUrl::toPercentEncoding(arg);
    if (cmd >= 0)
        path += "&cmd=" + QByteArray::number(cmd);
    bool ok = true;
    for (int i = 0; i < boxes(); ++i) {
        if (box < 0 || box == i)
            ok = control(i, path) && ok;
    }
    return ok;
}

// A trailing '&' is left after the last pair. The same every-box rule as setFault applies.
bool LockboxSim::configure(const QList<QPair<QString, QString>> &values, int box) {
    QByteArray path = "/lwsim/config?";
    for (const auto &v : values)
        path += QUrl::toPercentEncoding(v.first) + '=' + QUrl::toPercentEncoding(v.second) + '&';
    bool ok = true;
    for (int i = 0; i < boxes(); ++i) {
        if (box < 0 || box == i)
            ok = control(i, path) && ok;
    }
    return ok;
}

// Bytes travel hex-encoded, so any byte value fits in the query.
bool LockboxSim::setRecordBytes(int offset, const QByteArray &bytes, int box) {
    const QByteArray path =
        "/lwsim/record?offset=" + QByteArray::number(offset) + "&bytes=" + bytes.toHex();
    bool ok = true;
    for (int i = 0; i < boxes(); ++i) {
        if (box < 0 || box == i)
            ok = control(i, path) && ok;
    }
    return ok;
}

bool LockboxSim::exec(int box, const QString &sql) {
    return control(box, "/lwsim/exec?query=" + QUrl::toPercentEncoding(sql));
}

// Doubles single quotes so the password stays one SQL string. The rights row is inserted only if
// the member insert succeeded.
bool LockboxSim::addAdministrator(int box, qint64 persNumber, const QString &password) {
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return exec(box, QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                    "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES (95000, "
                                    "'Zweit', 'Zora', '', 0, 1, %1, 240, '%2')")
                         .arg(persNumber)
                         .arg(quoted)) &&
           exec(box, QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (95000, 1)"));
}

bool LockboxSim::expireSessions(int box) {
    bool ok = true;
    for (int i = 0; i < boxes(); ++i) {
        if (box < 0 || box == i)
            ok = control(i, "/lwsim/expire-sessions") && ok;
    }
    return ok;
}

// -1 when the request fails or the body is not a number.
int LockboxSim::requestCount(int box) {
    return controlNumber(box, "/lwsim/requests");
}

int LockboxSim::unansweredCount(int box) {
    return controlNumber(box, "/lwsim/unanswered");
}

int LockboxSim::controlNumber(int box, const char *path) {
    QByteArray body;
    if (!control(box, path, &body))
        return -1;
    bool ok = false;
    const int n = body.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Each call opens its own uniquely named connection from an atomic counter, read-only and with a
// busy timeout, so reads wait while the box writes. The inner scope destroys the connection and
// the query before removeDatabase. On an error it logs and returns the rows read so far, possibly
// none.
QList<QVariantList> LockboxSim::query(int box, const QString &sql) const {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("lockbox-sim-reader-%1").arg(++counter);
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath(box));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QVariantList row;
                    for (int c = 0; c < q.record().count(); ++c)
                        row.append(q.value(c));
                    rows.append(row);
                }
            } else {
                qWarning("LockboxSim::query: %s", qPrintable(q.lastError().text()));
            }
            q.finish();
            db.close();
        } else {
            qWarning("LockboxSim::query: %s", qPrintable(db.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// First column of the first row, or an invalid QVariant when there is no row or no column.
QVariant LockboxSim::value(int box, const QString &sql) const {
    const QList<QVariantList> rows = query(box, sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}
