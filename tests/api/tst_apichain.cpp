// The connection chain of the real client against the stand-in box: hardware code and API
// version, login, hardware information and configuration record, with every failure branch,
// the retries and the watchdog.
#include "ApiTestSupport.h"

#include "util/Utils.h"

using ApiTest::Transport;

// QFETCH and the data columns need Transport as a registered metatype.
Q_DECLARE_METATYPE(ApiTest::Transport)

class TestApiChain : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim; // HTTPS box shared by the failure cases; faults cleared before each test

    // Admin credentials for the shared HTTPS box, on its TLS port.
    LwLoginData login() const { return ApiTest::adminLogin(m_sim, Transport::Https); }

    // Requests the box served while `run` ran.
    template <typename F> int requestsDuring(F run) {
        // The difference of the box's request counter before and after run(); any other client of
        // the box would add to it.
        const int before = m_sim.requestCount();
        run();
        return m_sim.requestCount() - before;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        Utils::setTimeScale(0.05); // watchdog tick 50 ms, its 60-tick limit 3 s
        // One box for the whole class; pinning its certificate lets the HTTPS client accept it.
        QVERIFY(ApiTest::startBox(m_sim, Transport::Https));
        ApiTest::pinCertificate(m_sim);
    }

    void init() {
        // Runs before each test: tests change faults, the API version and dual control, so these
        // are reset to version 2.4 with dual control off.
        QVERIFY(m_sim.clearFault());
        QVERIFY(m_sim.configure({{"apiVersion", "2.4"}, {"dualControl", "0"}}));
    }

    void chainReachesReady_data() {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("http on port 80") << Transport::Http80;
        QTest::newRow("https with pinned certificate") << Transport::Https;
    }
    void chainReachesReady() {
        QFETCH(Transport, transport);
        // A box of its own per row, because its arguments (name, lock count, SSL only, version)
        // differ from the shared box's.
        LockboxSim sim;
        QVERIFY(ApiTest::startBox(sim, transport,
                                  {"--server-name", "Filiale Nord", "--locks", "2", "--only-ssl",
                                   "--api-version", "2.10"}));
        // Plain HTTP needs no pinned certificate.
        if (transport == Transport::Https) {
            ApiTest::pinCertificate(sim);
        }
        LwTcpApi api;
        LwLockStatus *status = api.startConnect(ApiTest::adminLogin(sim, transport));
        QCOMPARE(status, api.status());
        // waitForChain also returns on an error state, so the state is checked separately.
        QVERIFY(ApiTest::waitForChain(api));

        const LwStatusValues v = status->values();
        QCOMPARE(v.state, int(LW_STATE_OK));
        QVERIFY(v.ready);
        QVERIFY(v.versionOk);
        QVERIFY(status->changed);
        QCOMPARE(status->owner(), &api);
        // 0 means no request is still outstanding once the chain is online.
        QCOMPARE(api.pendingRequest(), 0);
        QCOMPARE(v.serverName, QStringLiteral("Filiale Nord"));
        QCOMPARE(v.numberOfLocks, 2);
        QVERIFY(v.onlySsl);
        QVERIFY(!v.dualConfActive);
        QVERIFY(v.hardwareCode.startsWith("LWB-"));
        QVERIFY(!v.version.isEmpty());
        QVERIFY(v.dvVersion > 0);
        QVERIFY(v.ipboxVersion > 0);
        QVERIFY2(v.session.size() > 18, qPrintable(v.session));
        QCOMPARE(v.login.port, ApiTest::clientPort(sim, transport));
        // The URL shows which transport was used; the HTTP form carries port 80 explicitly.
        QVERIFY(api.lastUrl().toString().startsWith(transport == Transport::Http80
                                                        ? "http://127.0.0.1:80/lockwarden2.api?"
                                                        : "https://127.0.0.1:"));

        // The record as the box built it: display text from the server name, fixed flags.
        const DvSysConfStruct record = api.configRecord();
        // The 12-character name upper-cased plus four spaces gives the 16 bytes.
        QCOMPARE(record.systemLineText(), QByteArray("FILIALE NORD    ")); // padded to 16
        QVERIFY(record.flag(DvSysConfStruct::autoLock));
        QVERIFY(record.flag(DvSysConfStruct::codeMenu));
        QVERIFY(!record.flag(DvSysConfStruct::dualConf));
    }

    void apiVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        // The rows show versions compared as numbers per part, so 2.10 passes even though it sorts
        // before 2.2 as text; 2.1, 1.9, a single number and non-numeric text are refused.
        QTest::newRow("2.2") << "2.2" << true;
        QTest::newRow("2.10") << "2.10" << true;
        QTest::newRow("3.0") << "3.0" << true;
        QTest::newRow("2.1") << "2.1" << false;
        QTest::newRow("bare 10") << "10" << false;
        QTest::newRow("1.9") << "1.9" << false;
        QTest::newRow("non-numeric") << "zwei.drei" << false;
    }
    void apiVersion() {
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        QVERIFY(m_sim.configure({{"apiVersion", version}}));
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        const LwStatusValues v = api.status()->values();
        QCOMPARE(v.ready, accepted);
        QCOMPARE(v.versionOk, accepted);
        // A refused version ends in the update-needed state, not in plain error.
        QCOMPARE(v.state, accepted ? int(LW_STATE_OK) : int(LW_STATE_UPDATE_NEEDED));
        QVERIFY(api.status()->changed);
        QCOMPARE(api.pendingRequest(), 0);
        if (!accepted) {
            QVERIFY(v.session.isEmpty()); // no login was attempted
        }
    }

    void loginRefused_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("userNumber");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sessionCleared");
        const qint64 admin = LockboxSim::AdminId;
        const QString pw = LockboxSim::adminPassword();
        // Return codes 1 and 2 mean a wrong login and 3 no permission, and these clear the
        // session; 4 (update needed) and a missing code keep it. Rows with an empty fault leave
        // the box to check the credentials itself.
        QTest::newRow("rc 1") << "1" << admin << pw << int(LW_STATE_WRONG_LOGIN) << true;
        QTest::newRow("rc 2") << "2" << admin << pw << int(LW_STATE_WRONG_LOGIN) << true;
        QTest::newRow("rc 3") << "3" << admin << pw << int(LW_STATE_NO_PERMISSION) << true;
        QTest::newRow("rc 4") << "4" << admin << pw << int(LW_STATE_UPDATE_NEEDED) << false;
        QTest::newRow("rc missing") << "none" << admin << pw << int(LW_STATE_ERROR) << false;
        QTest::newRow("unknown user number")
            << "" << qint64(999999) << pw << int(LW_STATE_WRONG_LOGIN) << true;
        QTest::newRow("wrong password")
            << "" << admin << "Tresor-2025" << int(LW_STATE_WRONG_LOGIN) << true;
        QTest::newRow("administrator without right 1")
            << "" << qint64(LockboxSim::NoRightId) << pw << int(LW_STATE_NO_PERMISSION) << true;
    }
    void loginRefused() {
        QFETCH(QString, fault);
        QFETCH(qint64, userNumber);
        QFETCH(QString, password);
        QFETCH(int, state);
        QFETCH(bool, sessionCleared);

        // Log in once for real, so that there is a session to keep or to clear.
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        // Kept so the second chain's outcome can be compared with it.
        const QString session = api.status()->session();
        QVERIFY(!session.isEmpty());

        if (!fault.isEmpty()) {
            // Command 11 is the login step, as in the retry table below.
            QVERIFY(m_sim.setFault("login-rc", fault, 11));
        }
        // Same host and port as the first login; only the user number and password change.
        LwLoginData other = login();
        other.userNumber = userNumber;
        other.password = password;
        api.startConnect(other);
        QVERIFY(ApiTest::waitForChain(api));
        const LwStatusValues v = api.status()->values();
        QCOMPARE(v.state, state);
        QVERIFY(!v.ready);
        QCOMPARE(v.session, sessionCleared ? QString() : session);
        QCOMPARE(api.pendingRequest(), 0);
        QVERIFY(api.status()->changed);
    }

    void dualControlStopsWithRequestKept() {
        // With dual control on, the chain stops after login in the dual-control state, with the
        // hardware-information request still recorded.
        QVERIFY(m_sim.configure({{"dualControl", "1"}}));
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        const LwStatusValues v = api.status()->values();
        QCOMPARE(v.state, int(LW_STATE_DUAL_CONTROL));
        QVERIFY(v.dualConfActive);
        QVERIFY(!v.ready);
        QVERIFY(api.status()->changed);
        QCOMPARE(api.pendingRequest(), int(LW_API_HTTP_HARDWAREINFORMATION));
        // An error state: the watchdog does not restart the chain.
        const int sent = requestsDuring([] { QTest::qWait(Utils::scaledMs(70000)); });
        QCOMPARE(sent, 0);
        QCOMPARE(api.pendingRequest(), int(LW_API_HTTP_HARDWAREINFORMATION));
        // A blocking operation first waits out its limit for the stale request kind.
        QCOMPARE(api.waitForReply(1), int(LW_STATE_TIMEOUT));
    }

    void configRecordRejected_data() {
        QTest::addColumn<QString>("fault");
        // Each fault is applied to command 10, the configuration record.
        QTest::newRow("size 483") << "wrong-size";
        QTest::newRow("wrong byte sum") << "wrong-crc";
        QTest::newRow("400-byte record claiming 484") << "short-record";
    }
    void configRecordRejected() {
        QFETCH(QString, fault);
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
        const DvSysConfStruct accepted = api.configRecord();

        QVERIFY(m_sim.setFault(fault, {}, 10));
        // Cleared so that a true flag afterwards proves the failed chain set it.
        api.status()->changed = false;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
        QVERIFY(!api.status()->ready());
        QVERIFY(api.status()->changed);
        QCOMPARE(api.pendingRequest(), 0);
        QVERIFY(api.configRecord().bytes == accepted.bytes); // the old record stays
    }

    void unparsableChainStepsRetried_data() {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("requests"); // per chain: the steps before, then 1 + 10 retries
        // Login is request 2: one hardware-code request, then 1 try plus 10 retries gives 1 + 11 =
        // 12; hardware information has two requests before it and the record three.
        QTest::newRow("login") << 11 << 1 + 11;
        QTest::newRow("hardware information") << 9 << 2 + 11;
        QTest::newRow("configuration record") << 10 << 3 + 11;
    }
    void unparsableChainStepsRetried() {
        QFETCH(int, cmd);
        QFETCH(int, requests);
        QVERIFY(m_sim.setFault("garbage", {}, cmd));
        LwTcpApi api;
        // The second chain gets its full ten retries again: the count starts from 0.
        for (int chain = 0; chain < 2; ++chain) {
            const int sent = requestsDuring([&] {
                api.startConnect(login());
                QVERIFY(ApiTest::waitForChain(api));
            });
            QCOMPARE(sent, requests);
            QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
            QVERIFY(!api.status()->ready());
            QCOMPARE(api.pendingRequest(), 0);
        }
        // With the fault gone, the same client reaches ready, so ending in an error state does not
        // block a later startConnect().
        QVERIFY(m_sim.clearFault());
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        QVERIFY(api.status()->ready());
    }

    void unusableFirstReply_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("cmd");
        // Command 0 is the first request (hardware code and version); the third row faults the
        // login reply instead.
        QTest::newRow("garbage hardware code") << "garbage" << 0;
        QTest::newRow("wrong root: no hardware code") << "wrong-root" << 0;
        QTest::newRow("wrong root: no login rc") << "wrong-root" << 11;
        QTest::newRow("connection dropped") << "drop" << 0;
    }
    void unusableFirstReply() {
        QFETCH(QString, fault);
        QFETCH(int, cmd);
        QVERIFY(m_sim.setFault(fault, {}, cmd));
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
        QVERIFY(!api.status()->ready());
        // When the very first reply fails, versionOk must stay false; a login failure comes after
        // the version was accepted.
        QVERIFY(!api.status()->values().versionOk || cmd != 0);
        QCOMPARE(api.pendingRequest(), 0);
    }

    void unreachableBoxIsAnError() {
        LockboxSim gone;
        QVERIFY(ApiTest::startBox(gone, Transport::Https));
        // Taken while the box runs, because the TLS port comes from it; after stop() nothing
        // listens there.
        const LwLoginData target = ApiTest::adminLogin(gone, Transport::Https);
        gone.stop();
        LwTcpApi api;
        api.startConnect(target);
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
    }

    void watchdogRestartsSilentChain_data() {
        QTest::addColumn<double>("madeAt"); // the time base when the client was made
        QTest::newRow("client made at this time base") << 0.05;
        QTest::newRow("time base changed since") << 1.0;
    }
    void watchdogRestartsSilentChain() {
        QFETCH(double, madeAt);
        // The client is built at scale madeAt and the scale is then set to 0.05. Only a watchdog
        // that follows the current scale restarts within the 30 s wait below; at 1.0 its limit
        // would be 60 s.
        Utils::setTimeScale(madeAt);
        LwTcpApi api;
        Utils::setTimeScale(0.05);
        // The box stops answering in the middle of the chain.
        QVERIFY(m_sim.setFault("no-reply", {}, 9));
        const int before = m_sim.requestCount();
        api.startConnect(login());
        // Three requests: hardware code, login, and the unanswered hardware information.
        QVERIFY(QTest::qWaitFor([&] { return m_sim.requestCount() - before >= 3; }, 10000));
        QCOMPARE(api.pendingRequest(), int(LW_API_HTTP_HARDWAREINFORMATION));
        QVERIFY(m_sim.clearFault());
        // Only a restart from the hardware code brings it online: 60 scaled seconds later.
        QVERIFY(QTest::qWaitFor([&] { return api.status()->ready(); }, 30000));
        // The first three requests, then four for the restarted chain: hardware code, login,
        // hardware information and the configuration record.
        QCOMPARE(m_sim.requestCount() - before, 3 + 4);
        QCOMPARE(api.status()->state(), int(LW_STATE_OK));
    }

    void watchdogRetriesErrorStateAtItsLimit() {
        // A wrong-sized record puts the chain into the error state.
        QVERIFY(m_sim.setFault("wrong-size", {}, 10));
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
        QVERIFY(m_sim.clearFault());
        api.status()->changed = false;
        // Not before the limit of a silent chain ...
        const int sent = requestsDuring([] { QTest::qWait(Utils::scaledMs(40000)); });
        QCOMPARE(sent, 0);
        QCOMPARE(api.status()->state(), int(LW_STATE_ERROR));
        QVERIFY(!api.status()->ready());
        // ... then from the hardware code again: the box answers properly now.
        QVERIFY(QTest::qWaitFor([&] { return api.status()->ready(); }, 30000));
        QCOMPARE(api.status()->state(), int(LW_STATE_OK));
        QVERIFY(api.status()->changed);
    }

    void reconnectWaitsForTheChain() {
        LwTcpApi api;
        api.startConnect(login());
        QVERIFY(ApiTest::waitForChain(api));
        // The box drops its sessions, so the client's session is no longer valid.
        QVERIFY(m_sim.expireSessions());
        LwLockStatus *status = api.reconnect();
        // No wait is needed here: reconnect() returns only after the chain has ended.
        QVERIFY(status->ready());
        QCOMPARE(api.pendingRequest(), 0);
        QCOMPARE(api.checkSession(20), LwTcpApi::Session::Alive); // the new session is valid
    }
};

QTEST_GUILESS_MAIN(TestApiChain)
#include "tst_apichain.moc"
