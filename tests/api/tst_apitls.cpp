// Certificate trust of the real client over HTTPS: a box whose certificate does not verify is
// refused until its SHA-256 pin is stored; a changed certificate is refused again; a
// certificate that verifies normally needs no pin. A connection kept alive under a pin carries
// no request once that pin is removed or replaced.
#include "ApiTestSupport.h"

#include "util/Utils.h"

#include <QSslConfiguration>

using ApiTest::Transport;

class TestApiTls : public QObject {
    Q_OBJECT

private:
    static QByteArray pinOf(const QSslCertificate &c) {
        return c.digest(QCryptographicHash::Sha256).toHex();
    }
    static void setPin(const LockboxSim &sim, const QByteArray &pin) {
        Configurations::instance().setTrustedCertificate("127.0.0.1", sim.tlsPort(), pin);
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        Utils::setTimeScale(0.05);
    }

    void untrustedUntilPinned() {
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, Transport::Https));
        LwTcpApi api;
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QVERIFY(!api.status()->ready());
        QVERIFY(api.status()->changed);
        QCOMPARE(api.pendingRequest(), 0);
        QCOMPARE(api.untrustedCertificate(), LockboxSim::certificate());
        QVERIFY(api.status()->session().isEmpty()); // nothing was sent past the handshake

        // The watchdog leaves the refusal alone.
        const int before = sim.requestCount();
        QTest::qWait(Utils::scaledMs(70000));
        QCOMPARE(sim.requestCount(), before);
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));

        // The administrator confirms the certificate shown.
        setPin(sim, pinOf(api.untrustedCertificate()));
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
        QVERIFY(api.untrustedCertificate().isNull());
    }

    void changedCertificateRefused() {
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, Transport::Https));
        ApiTest::pinCertificate(sim);
        LwTcpApi api;
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());

        // Same ports, same database, another certificate.
        QVERIFY2(sim.restart("2"), qPrintable(sim.errorString()));
        QCOMPARE(api.getLockTime(), 0);
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QVERIFY(!api.status()->ready());
        QCOMPARE(api.untrustedCertificate(), LockboxSim::certificate("2"));

        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));

        ApiTest::pinCertificate(sim, "2");
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
    }

    void pinOfAnotherCertificateRefused() {
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, Transport::Https));
        setPin(sim, pinOf(LockboxSim::certificate("2")));
        LwTcpApi api;
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
    }

    // The chain ran over a TLS connection that stays open; then the administrator removes or
    // replaces the pin. Neither the same client nor another client of the box may send a
    // request over that connection: each needs a fresh handshake, which is refused.
    void keptConnectionNotReusedAfterPinChange_data() {
        QTest::addColumn<QByteArray>("newPin");
        QTest::newRow("pin removed") << QByteArray();
        QTest::newRow("pin of another certificate") << pinOf(LockboxSim::certificate("2"));
    }
    void keptConnectionNotReusedAfterPinChange() {
        QFETCH(QByteArray, newPin);
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, Transport::Https));
        ApiTest::pinCertificate(sim);
        const LwLoginData login = ApiTest::adminLogin(sim, Transport::Https);
        LwTcpApi api;
        api.startConnect(login);
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
        QVERIFY(api.getLockTime() > 0); // the connection is in use and kept

        setPin(sim, newPin);
        const int served = sim.requestCount();
        QCOMPARE(api.getLockTime(), 0);
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QCOMPARE(api.untrustedCertificate(), LockboxSim::certificate());
        LwTcpApi other;
        other.startConnect(login);
        QVERIFY(ApiTest::waitForChain(other));
        QCOMPARE(other.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QCOMPARE(sim.requestCount(), served); // nothing reached the box

        // Confirmed again, the same certificate is accepted.
        ApiTest::pinCertificate(sim);
        api.startConnect(login);
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
        QVERIFY(api.getLockTime() > 0);
    }

    void verifiedCertificateNeedsNoPin() {
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, Transport::Https));
        setPin(sim, QByteArray());
        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        trusting.addCaCertificate(LockboxSim::certificate()); // as if signed by a known CA
        QSslConfiguration::setDefaultConfiguration(trusting);
        LwTcpApi api;
        api.startConnect(ApiTest::adminLogin(sim, Transport::Https));
        const bool ended = ApiTest::waitForChain(api);
        QSslConfiguration::setDefaultConfiguration(original);
        QVERIFY(ended);
        QVERIFY2(api.status()->ready(), qPrintable(QStringLiteral("state %1 on port %2")
                                                       .arg(api.status()->state())
                                                       .arg(sim.tlsPort())));
        QVERIFY(api.untrustedCertificate().isNull());
    }
};

QTEST_GUILESS_MAIN(TestApiTls)
#include "tst_apitls.moc"
