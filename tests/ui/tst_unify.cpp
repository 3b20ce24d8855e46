// The take-over commands against stand-in lock boxes: "Änderungen übernehmen" on one system,
// and on every online system at once with the overall limit, the button disabled meanwhile.
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "util/Utils.h"

#include <QToolButton>

using namespace AdminTest;
using namespace GuiDriver;

#if defined(__SANITIZE_THREAD__)
// Child processes are started while Qt's own threads run; a forked child only calls exec, which
// ThreadSanitizer's default would refuse.
extern "C" const char *__tsan_default_options() {
    return "die_after_fork=0";
}
#endif

class TestUnify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void unifyOne();
    void unifyAll_data();
    void unifyAll();

private:
    QStringList commands(int box) const;
    void markCommands();

    LockboxSim m_boxes;
    QList<int> m_commandMark;
};

void TestUnify::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 4;
    options.arguments = {"--server-name", "Tresor", "--members", "6"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
}

void TestUnify::init() {
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
    markCommands();
}

void TestUnify::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    Utils::setTimeScale(1.0);
    m_boxes.clearFault();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        QVERIFY(m_boxes.exec(box, "DELETE FROM MEMBERS WHERE PERSNUMBER = 8801"));
}

void TestUnify::markCommands() {
    m_commandMark.clear();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        m_commandMark << m_boxes.value(box, "SELECT COALESCE(MAX(SEQ), 0) FROM COMMANDS").toInt();
}

// Controller commands since the test began, without the controller list each member read
// fetches (3).
QStringList TestUnify::commands(int box) const {
    QStringList out;
    for (const QVariantList &r : m_boxes.query(
             box, QStringLiteral("SELECT DVCMD FROM COMMANDS WHERE SEQ > %1 AND DVCMD <> 3")
                      .arg(m_commandMark[box])))
        out << r[0].toString();
    return out;
}

// "Änderungen übernehmen": command 2 on the selected system only, the row marked busy, the
// members read again at once.
void TestUnify::unifyOne() {
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    markCommands();
    QVERIFY(m_boxes.exec(0, "INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                            "PERSNUMBER, LOCKUSER, PASSWORD) VALUES ('Neumann', 'Nina', '', 0, "
                            "1, 8801, 88, 'x')"));
    QVERIFY(m_boxes.setFault("slow", "100", 14, 0));
    theLwConnection *record = w->connections[0];
    select(w.get(), findRow(GuiDriver::rowOf(record), "Online: 4711"));

    QSet<QString> texts;
    bool greyed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        texts.insert(GuiDriver::rowOf(record)->text(0));
        greyed = greyed || GuiDriver::rowOf(record)->isDisabled();
    });
    watch.start();
    w->contextUnify();
    QVERIFY(GuiDriver::commandsDone(w));
    watch.stop();

    QCOMPARE(commands(0), QStringList{"2"});
    QCOMPARE(commands(1), QStringList{});
    QVERIFY(texts.contains("Tresor - Arbeite..."));
    QVERIFY(greyed);
    QVERIFY(record->connection->api()->memberByPersNumber(8801).id != 0); // read again
    QVERIFY(record->connection->status()->changed.load() ||
            record->connection->status()->updating.load());
    QTRY_VERIFY_WITH_TIMEOUT(findRow(GuiDriver::rowOf(record), "Neumann, Nina (8801)") != nullptr,
                             Online);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(record)->text(0), QStringLiteral("Tresor"));
}

void TestUnify::unifyAll_data() {
    QTest::addColumn<QString>("fleet"); // per system: o online, g online but greyed, d dead
    QTest::addColumn<int>("silentBox"); // box that never answers command 2, or -1
    QTest::addColumn<QString>("sent");  // per box 0..3: 1 when command 2 was sent to it
    QTest::newRow("every online, enabled system at once") << "oodgo" << -1 << "1101";
    QTest::newRow("one never answers: dropped at the limit") << "ooo" << 1 << "1110";
    QTest::newRow("none online") << "dd" << -1 << "0000";
    QTest::newRow("empty list") << "" << -1 << "0000";
}

void TestUnify::unifyAll() {
    QFETCH(QString, fleet);
    QFETCH(int, silentBox);
    QFETCH(QString, sent);
    QStringList hosts;
    QList<bool> expect;
    QList<int> boxOf; // box of each system, -1 for a dead host
    int nextBox = 0;
    for (QChar kind : fleet) {
        if (kind == 'd') {
            hosts << deadHost();
            boxOf << -1;
        } else {
            hosts << pinnedHost(m_boxes, nextBox);
            boxOf << nextBox++;
        }
        expect << (kind != 'd');
    }
    storeHosts(hosts);
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), expect), qPrintable(describe(w.get())));
    w->pollTimer->stop(); // rows stay as unifyAll leaves them
    markCommands();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        QVERIFY(m_boxes.exec(box, "INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                  "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES ('Neumann', "
                                  "'Nina', '', 0, 1, 8801, 88, 'x')"));
    for (int i = 0; i < fleet.size(); ++i) {
        if (fleet[i] == 'g')
            GuiDriver::rowOf(w->connections[i])->setDisabled(true);
    }
    // The answers take their time, so every request is seen waiting; one box may never answer.
    QVERIFY(m_boxes.setFault("slow", "300", 14));
    if (silentBox >= 0) {
        QVERIFY(m_boxes.setFault("no-reply", {}, 14, silentBox));
        Utils::setTimeScale(0.03); // the 300 s limit
    }

    // While it runs: how many systems wait for command 2 at the same moment, and the button.
    auto *button = w->findChild<QToolButton *>("toolButtonUnify");
    int mostAtOnce = 0;
    bool buttonDisabled = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int waiting = 0;
        for (const theLwConnection *record : std::as_const(w->connections))
            waiting += record->connection->api()->pendingRequest() == LW_API_HTTP_DVSERIAL;
        mostAtOnce = std::max(mostAtOnce, waiting);
        buttonDisabled = buttonDisabled || !button->isEnabled();
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(GuiDriver::commandsDone(w));
    watch.stop();
    Utils::setTimeScale(1.0);

    QVERIFY(button->isEnabled());
    // Recorded by every box that answered (one that never answers does not carry it out).
    QString recorded;
    for (int box = 0; box < 4; ++box)
        recorded += commands(box) == QStringList{"2"} ? '1' : '0';
    QString answeredBoxes = sent;
    if (silentBox >= 0)
        answeredBoxes[silentBox] = '0';
    QCOMPARE(recorded, answeredBoxes);
    const int expectedAtOnce = int(sent.count('1'));
    QCOMPARE(mostAtOnce, expectedAtOnce);
    QCOMPARE(buttonDisabled, expectedAtOnce > 0);

    for (int i = 0; i < fleet.size(); ++i) {
        const theLwConnection *record = w->connections[i];
        const int box = boxOf[i];
        const bool commanded = box >= 0 && sent[box] == '1';
        const bool answered = commanded && box != silentBox;
        const QString name =
            box == 0 ? QStringLiteral("Tresor") : QStringLiteral("Tresor-%1").arg(box);
        // Answered: members read again, rows greyed until the next poll. Dropped at the
        // limit: enabled again, the text still marked. Not commanded: untouched.
        QCOMPARE(record->connection->api()->memberByPersNumber(8801).id != 0, answered);
        QCOMPARE(record->connection->status()->changed.load(), answered);
        QCOMPARE(GuiDriver::rowOf(record)->isDisabled(), answered || fleet[i] == 'g');
        if (commanded)
            QCOMPARE(GuiDriver::rowOf(record)->text(0), name + " - Arbeite...");
        else if (box >= 0)
            QCOMPARE(GuiDriver::rowOf(record)->text(0), name);
    }
    // The next polls rebuild every commanded row.
    for (int i = 0; i < fleet.size(); ++i) {
        if (fleet[i] == 'g')
            GuiDriver::rowOf(w->connections[i])->setDisabled(false);
    }
    m_boxes.clearFault();
    w->pollTimer->start();
    if (silentBox >= 0) {
        w->connections[silentBox]->connection->invalidateMembers();
        w->connections[silentBox]->connection->status()->changed = true;
    }
    QVERIFY2(waitSettled(w.get(), expect), qPrintable(describe(w.get())));
    for (int i = 0; i < fleet.size(); ++i) {
        if (boxOf[i] >= 0 && sent[boxOf[i]] == '1')
            QVERIFY(findRow(GuiDriver::rowOf(w->connections[i]), "Neumann, Nina (8801)"));
    }
}

QTEST_MAIN(TestUnify)
#include "tst_unify.moc"
