// Fleet health in the real window: the counts in the status bar follow the lock systems,
// clicking a count shows only those systems (again, or Escape, shows all), the status row and
// the detail pane say since when, and a system that drops out is named in the status bar and
// highlighted until it is selected.
#include "AdminTestSupport.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "ui/FleetHealthView.h"
#include "util/Utils.h"

#include <QLabel>
#include <QStatusBar>
#include <QTableView>

using namespace AdminTest;

class TestFleetStatus : public QObject {
    Q_OBJECT

private:
    LockboxSim m_locks;

    static QStringList visibleRows(const lwStudioMainForm *w) {
        QStringList shown;
        for (const theLwConnection *record : w->connections) {
            if (!GuiDriver::rowOf(record)->isHidden())
                shown << GuiDriver::rowOf(record)->text(0);
        }
        return shown;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 2;
        options.arguments = {"--members", "5"};
        QVERIFY2(m_locks.start(options), qPrintable(m_locks.errorString()));
        Utils::setTimeScale(0.1);
    }

    void countsFilterAndNotice() {
        storeHosts({pinnedHost(m_locks, 0), pinnedHost(m_locks, 1), deadHost()});
        auto w = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(w);
        QVERIFY2(waitSettled(w.get(), {true, true, false}), qPrintable(describe(w.get())));
        auto *counts = w->findChild<QLabel *>("labelFleetCounts");
        QVERIFY(counts);
        QTRY_COMPARE(FleetHealth::countsText(w->healthView->health().counts()),
                     QString::fromUtf8("3 Schlösser · 2 online · 1 offline"));
        QTRY_VERIFY(counts->text().contains(QStringLiteral("href=\"offline\"")));

        // Only the offline system; the same link again, and Escape, show all.
        emit counts->linkActivated(QStringLiteral("offline"));
        QCOMPARE(visibleRows(w.get()),
                 QStringList{GuiDriver::rowOf(w->connections.at(2))->text(0)});
        emit counts->linkActivated(QStringLiteral("offline"));
        QCOMPARE(visibleRows(w.get()).size(), 3);
        emit counts->linkActivated(QStringLiteral("online"));
        QCOMPARE(visibleRows(w.get()).size(), 2);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(visibleRows(w.get()).size(), 3);

        // Since when: the status row's tool tip and the detail pane.
        theLwConnection *second = w->connections.at(1);
        QVERIFY(GuiDriver::rowOf(second)->child(0)->toolTip(0).startsWith(
            QStringLiteral("Online seit ")));
        select(w.get(), GuiDriver::rowOf(second));
        auto *table = w->findChild<QTableView *>("tableViewConfig");
        const QAbstractItemModel *model = table->model();
        QCOMPARE(model->index(model->rowCount() - 1, 1).data().toString().left(12),
                 QStringLiteral("Online seit "));
        select(w.get(), GuiDriver::rowOf(w->connections.at(0)));

        // The second box drops out: one notice, the row highlighted until it is selected.
        const QString name = GuiDriver::rowOf(second)->text(0);
        QVERIFY(m_locks.setFault("drop", QString(), -1, 1));
        second->connection->api()->startConnect(second->connection->status()->login());
        QTRY_VERIFY_WITH_TIMEOUT(
            w->findChild<QStatusBar *>("statusbar")->currentMessage().contains(name), 20000);
        QCOMPARE(w->findChild<QStatusBar *>("statusbar")->currentMessage(),
                 QStringLiteral("Schloss offline: ") + name);
        QVERIFY(GuiDriver::rowOf(second)->data(0, Qt::BackgroundRole).isValid());
        QTRY_COMPARE(FleetHealth::countsText(w->healthView->health().counts()),
                     QString::fromUtf8("3 Schlösser · 1 online · 2 offline"));
        QVERIFY(GuiDriver::rowOf(second)->child(0)->toolTip(0).contains(
            QStringLiteral("zuletzt erreicht")));
        select(w.get(), GuiDriver::rowOf(second));
        QVERIFY(!GuiDriver::rowOf(second)->data(0, Qt::BackgroundRole).isValid());
        QVERIFY(m_locks.clearFault());
    }
};

QTEST_MAIN(TestFleetStatus)
#include "tst_fleetstatus.moc"
