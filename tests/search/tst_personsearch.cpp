// Search, the access overview and the fleet's access report in the real window, logged in to
// two stand-in lock boxes and one host nobody answers on: typing filters the real tree (lock
// system and group rows stay, the rest is hidden and comes back), a poll rebuild during a search
// is filtered too, the overview lists every system (the offline one as "nicht erreichbar"),
// and the exports hold the rows and are recorded in the audit trail.
#include "../ui/AdminTestSupport.h"
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "audit/AuditLog.h"
#include "audit/AuditTableModel.h"
#include "export/InfoTable.h"
#include "ui/AccessOverviewWindow.h"
#include "ui/FileDialogs.h"
#include "ui/PersonSearchView.h"
#include "ui/StaffBranch.h"
#include "util/Utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

using namespace AdminTest;

namespace {

const QString ozturk = QString::fromUtf8("Öztürk");

// The texts of the shown user rows of a lock system ("" when the system row is hidden).
QStringList shownUsers(const theLwConnection *record) {
    QStringList shown;
    const QTreeWidgetItem *group = GuiDriver::userGroup(GuiDriver::rowOf(record));
    if (GuiDriver::rowOf(record)->isHidden() || !group || group->isHidden())
        return shown;
    for (int i = 0; i < group->childCount(); ++i) {
        if (!group->child(i)->isHidden())
            shown << group->child(i)->text(0);
    }
    return shown;
}

// Opens the tree's context menu for the selected row, triggers the entry "Zugriffe
// anzeigen..." and returns the texts the menu offered.
QStringList pickAccessEntry(lwStudioMainForm *w) {
    QStringList offered;
    QTimer::singleShot(50, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *access = nullptr;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->objectName() == QStringLiteral("actionZugriffeAnzeigen"))
                access = action;
        }
        if (access)
            access->trigger();
        menu->close();
    });
    w->treeContext(QPoint(5, 5));
    return offered;
}

int hiddenRows(const QTreeWidgetItem *row) {
    int hidden = 0;
    for (int i = 0; i < row->childCount(); ++i)
        hidden += (row->child(i)->isHidden() ? 1 : 0) + hiddenRows(row->child(i));
    return hidden;
}

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestPersonSearch : public QObject {
    Q_OBJECT

private:
    LockboxSim m_locks;
    LwTest::StaffdirSim m_directory;
    QTemporaryDir m_files;
    std::unique_ptr<lwStudioMainForm> m_window;

    bool addMember(int box, int id, const QString &last, const QString &first, qint64 pers,
                   const QList<int> &rights) {
        bool ok = m_locks.exec(
            box, QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                "ACTIVE, PERSNUMBER, LOCKUSER) VALUES (%1, '%2', '%3', '', 0, 1, "
                                "%4, %1)")
                     .arg(id)
                     .arg(last, first)
                     .arg(pers));
        for (int right : rights)
            ok = ok &&
                 m_locks.exec(
                     box, QStringLiteral("INSERT INTO RIGHTS VALUES (%1, %2)").arg(id).arg(right));
        return ok;
    }

    QLineEdit *field() const { return m_window->findChild<QLineEdit *>("lineEditSearch"); }

    // Types `text` into the search field and waits until every section is indexed.
    void type(const QString &text) {
        field()->clear();
        QTest::keyClicks(field(), text);
        QTRY_VERIFY(m_window->searchView->pendingSections() == 0 &&
                    !m_window->searchView->isFiltering());
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        QVERIFY(m_files.isValid());
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 2;
        options.arguments = {"--members", "12"};
        QVERIFY2(m_locks.start(options), qPrintable(m_locks.errorString()));
        Utils::setTimeScale(0.1);
        // The same person on both boxes (rights Code and Chipkarte on lock 1 of the first,
        // Fernfreigabe on the second), and a namesake with an "ß" on the second.
        QVERIFY(addMember(0, 901, ozturk, QString::fromUtf8("Ayşe"), 990001, {2, 3}));
        QVERIFY(addMember(1, 902, ozturk, QString::fromUtf8("Ayşe"), 990001, {10}));
        QVERIFY(addMember(1, 903, QString::fromUtf8("Weiß"), QStringLiteral("Karl"), 990002, {}));

        storeHosts({pinnedHost(m_locks, 0), pinnedHost(m_locks, 1), deadHost()});
        m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(m_window);
        QVERIFY2(waitSettled(m_window.get(), {true, true, false}),
                 qPrintable(describe(m_window.get())));
        QVERIFY(field());
        QCOMPARE(field()->placeholderText(), QString::fromUtf8("Suchen…"));
        QTRY_COMPARE(m_window->searchView->pendingSections(), 0);
    }

    void cleanupTestCase() { m_window.reset(); }

    // The staff branch: matching members with their roles, the rest hidden; the overview
    // from a staff member's menu.
    void staffRows() {
        QVERIFY2(m_directory.start(), qPrintable(m_directory.errorString()));
        lwStudioMainForm *w = m_window.get();
        w->buildStaffTree(m_directory.host());
        QTreeWidgetItem *staff = w->staffBranch->staffRootItem;
        QVERIFY(staff && staff->childCount() > 0);
        type(QStringLiteral("weiss"));
        QVERIFY(!staff->isHidden());
        int shownMembers = 0;
        std::function<bool(QTreeWidgetItem *)> check = [&](QTreeWidgetItem *row) {
            bool any = false;
            for (int i = 0; i < row->childCount(); ++i) {
                auto *child = GuiDriver::row(row->child(i));
                if (child->kind == lwTreeWidgetItem::KindStaffMember) {
                    const bool match = child->member().lastName == QString::fromUtf8("Weiß");
                    if (child->isHidden() == match)
                        return false; // a match hidden or another member shown
                    shownMembers += match ? 1 : 0;
                    any = any || match;
                } else {
                    const bool below = check(child);
                    if (child->isHidden() == below)
                        return false; // a role shown without a match under it, or hidden
                    any = any || below;
                }
            }
            return any;
        };
        QVERIFY(check(staff));
        QVERIFY(shownMembers > 0);
        QVERIFY(hiddenRows(staff) > 0);

        lwTreeWidgetItem *weiss = nullptr;
        std::function<void(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *row) {
            for (int i = 0; i < row->childCount() && !weiss; ++i) {
                auto *child = GuiDriver::row(row->child(i));
                if (child->kind == lwTreeWidgetItem::KindStaffMember && !child->isHidden())
                    weiss = child;
                find(child);
            }
        };
        find(staff);
        QVERIFY(weiss);
        select(w, weiss);
        QVERIFY(pickAccessEntry(w).contains(QStringLiteral("Zugriffe anzeigen...")));
        auto *overview = w->findChild<AccessOverviewWindow *>();
        QVERIFY(overview);
        QVERIFY(overview->windowTitle().startsWith(QString::fromUtf8("Zugriffe: Weiß, ")));
        QCOMPARE(overview->table().rows.size(), 4);
        delete overview;

        field()->clear();
        QTRY_COMPARE(hiddenRows(staff), 0);
        QVERIFY(!staff->isHidden());
        w->staffBranch->removeRows();
        w->searchView->staffRebuilt();
    }

    void typingFiltersTree_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QString>("status");
        const QString ayse = ozturk + QString::fromUtf8(", Ayşe (990001)");
        const QString karl = QString::fromUtf8("Weiß, Karl (990002)");
        QTest::newRow("umlaut typed plain") << "ozturk" << QStringList{ayse} << QStringList{ayse}
                                            << QString::fromUtf8("2 Treffer in 2 Schlössern");
        QTest::newRow("sharp s and a second word")
            << "weiss karl" << QStringList{} << QStringList{karl}
            << QStringLiteral("1 Treffer in einem Schloss");
        QTest::newRow("lock user number") << "(902)" << QStringList{} << QStringList{ayse}
                                          << QStringLiteral("1 Treffer in einem Schloss");
        QTest::newRow("personnel number") << "99000" << QStringList{ayse} << QStringList{ayse, karl}
                                          << QString::fromUtf8("3 Treffer in 2 Schlössern");
        QTest::newRow("no match") << "zzz" << QStringList{} << QStringList{}
                                  << QString::fromUtf8("0 Treffer in 0 Schlössern");
    }
    void typingFiltersTree() {
        QFETCH(QString, typed);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, status);
        lwStudioMainForm *w = m_window.get();
        const int users0 = GuiDriver::userGroup(GuiDriver::rowOf(w->connections[0]))->childCount();
        type(typed);
        QCOMPARE(shownUsers(w->connections[0]), first);
        QCOMPARE(shownUsers(w->connections[1]), second);
        for (const theLwConnection *record : w->connections) {
            const bool hit = !shownUsers(record).isEmpty();
            QCOMPARE(GuiDriver::rowOf(record)->isHidden(), !hit);
            if (hit) {
                QVERIFY(GuiDriver::rowOf(record)->child(0)->isHidden()); // the status row
                QVERIFY(!GuiDriver::userGroup(GuiDriver::rowOf(record))->isHidden());
            }
        }
        QVERIFY(GuiDriver::rowOf(w->connections[2])->isHidden()); // offline: nobody to find
        QCOMPARE(w->findChild<QStatusBar *>("statusbar")->currentMessage(), status);

        // Escape clears the field: every row is back, none was deleted.
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(field()->text().isEmpty());
        QTRY_COMPARE(hiddenRows(w->rootItem), 0);
        QCOMPARE(GuiDriver::userGroup(GuiDriver::rowOf(w->connections[0]))->childCount(), users0);
        QCOMPARE(w->findChild<QStatusBar *>("statusbar")->currentMessage(), QString());
    }

    // Rows that do not match leave the tree while searching: the selected lock user stays
    // selected as the user types on, and clearing brings every row back in its order and
    // closes again only the branches the search opened.
    void clearingRestoresRowsAndBranches() {
        lwStudioMainForm *w = m_window.get();
        const auto users = [w] {
            QList<QStringList> texts;
            for (const theLwConnection *record : w->connections) {
                QStringList rows;
                const QTreeWidgetItem *group = GuiDriver::userGroup(GuiDriver::rowOf(record));
                for (int i = 0; group && i < group->childCount(); ++i)
                    rows << group->child(i)->text(0);
                texts << rows;
            }
            return texts;
        };
        const QList<QStringList> before = users();
        lwTreeWidgetItem *ayse = findRow(GuiDriver::userGroup(GuiDriver::rowOf(w->connections[1])),
                                         ozturk + QString::fromUtf8(", Ayşe (990001)"));
        QVERIFY(ayse);
        // A poll while the test waits rebuilds the lock user rows: the row is known by its
        // text after the first wait, never by the pointer.
        const QString ayseText = ayse->text(0);
        auto *tree = w->findChild<QTreeWidget *>("mainTree");
        const auto current = [tree] {
            const QTreeWidgetItem *item = tree->currentItem();
            return item ? item->text(0) : QString();
        };
        tree->setCurrentItem(ayse); // opens its branch to show it
        GuiDriver::rowOf(w->connections[0])->setExpanded(true);
        GuiDriver::rowOf(w->connections[1])->setExpanded(false);

        for (const QString &typed :
             {QStringLiteral("o"), QStringLiteral("oz"), QStringLiteral("ozturk a")}) {
            type(typed);
            QCOMPARE(current(), ayseText);
            QVERIFY(tree->currentItem()->isSelected());
            QCOMPARE(w->selectedItem, tree->currentItem());
            QVERIFY(GuiDriver::rowOf(w->connections[1])->isExpanded());
        }
        QCOMPARE(shownUsers(w->connections[1]), QStringList{ayseText});

        field()->clear();
        QTRY_VERIFY(!w->searchView->isFiltering());
        QCOMPARE(users(), before);
        QCOMPARE(hiddenRows(w->rootItem), 0);
        QVERIFY(GuiDriver::rowOf(w->connections[0])->isExpanded());
        QVERIFY(!GuiDriver::rowOf(w->connections[1])->isExpanded());
        QCOMPARE(current(), ayseText);
    }

    void ctrlFFocusesField() {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->findChild<QTreeWidget *>("mainTree")->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field()->hasFocus());
    }

    // The status filter and the search together: a row shows only when both let it.
    void statusFilterDuringSearch() {
        lwStudioMainForm *w = m_window.get();
        auto *counts = w->findChild<QLabel *>("labelFleetCounts");
        QVERIFY(counts);
        type(QStringLiteral("weiss karl"));
        const QList<bool> alone{true, false, true};
        const auto hidden = [w] {
            QList<bool> rows;
            for (const theLwConnection *record : w->connections)
                rows << GuiDriver::rowOf(record)->isHidden();
            return rows;
        };
        QCOMPARE(hidden(), alone);
        emit counts->linkActivated(QStringLiteral("offline"));
        QTRY_COMPARE(hidden(), (QList<bool>{true, true, true}));
        emit counts->linkActivated(QStringLiteral("offline")); // again: the filter goes
        QTRY_COMPARE(hidden(), alone);
        emit counts->linkActivated(QStringLiteral("online"));
        QTRY_COMPARE(hidden(), alone);
        QTest::keyClick(w, Qt::Key_Escape); // the window's Escape ends the status filter only
        QTRY_COMPARE(hidden(), alone);
        field()->clear();
        QTRY_COMPARE(hidden(), (QList<bool>{false, false, false}));
    }

    // A poll rebuilds a system's rows while the search runs: the new rows are filtered too.
    void pollRebuildKeepsFilter() {
        lwStudioMainForm *w = m_window.get();
        type(QStringLiteral("oztu"));
        QCOMPARE(shownUsers(w->connections[0]).size(), 1);
        QVERIFY(addMember(0, 904, ozturk, QStringLiteral("Bernd"), 990004, {2}));
        QVERIFY2(repoll(w, {true, true, false}), qPrintable(describe(w)));
        QTRY_COMPARE(w->searchView->pendingSections(), 0);
        QCOMPARE(shownUsers(w->connections[0]),
                 (QStringList{ozturk + QString::fromUtf8(", Ayşe (990001)"),
                              ozturk + QStringLiteral(", Bernd (990004)")}));
        QCOMPARE(shownUsers(w->connections[1]).size(), 1);
        QVERIFY(GuiDriver::rowOf(w->connections[2])->isHidden());
        QCOMPARE(w->findChild<QStatusBar *>("statusbar")->currentMessage(),
                 QString::fromUtf8("3 Treffer in 2 Schlössern"));
        field()->clear();
        QTRY_COMPARE(hiddenRows(w->rootItem), 0);
    }

    // Opened through the lock user's context menu: one row per system of the list, the
    // offline one included; then exported as CSV, HTML and PDF.
    void overviewListsEverySystem() {
        lwStudioMainForm *w = m_window.get();
        lwTreeWidgetItem *row = findRow(GuiDriver::userGroup(GuiDriver::rowOf(w->connections[0])),
                                        ozturk + QString::fromUtf8(", Ayşe (990001)"));
        QVERIFY(row);
        select(w, row);
        const QStringList offered = pickAccessEntry(w);
        QVERIFY2(offered.contains(QStringLiteral("Zugriffe anzeigen...")),
                 qPrintable(offered.join(", ")));
        auto *overview = w->findChild<AccessOverviewWindow *>();
        QVERIFY(overview);
        QCOMPARE(overview->windowTitle(), QString::fromUtf8("Zugriffe: Öztürk, Ayşe (990001)"));
        const InfoTable &table = overview->table();
        QCOMPARE(table.rows.size(), 4); // header and three systems
        QCOMPARE(overview->findChild<QLabel *>("labelSummary")->text(),
                 QString::fromUtf8("Eingetragen in 2 von 3 Schlössern"));
        QCOMPARE(table.cellText(1, 2), QStringLiteral("901"));
        QCOMPARE(table.cellText(1, 3), QStringLiteral("Ja"));
        QCOMPARE(table.cellText(1, 5), QStringLiteral("Code, Chipkarte"));
        QCOMPARE(table.cellText(2, 0), GuiDriver::rowOf(w->connections[1])->text(0));
        QCOMPARE(table.cellText(2, 2), QStringLiteral("902"));
        QVERIFY(table.cellText(2, 5).contains(QStringLiteral("Fernfreigabe")) ||
                table.cellText(2, 6).contains(QStringLiteral("Fernfreigabe")) ||
                table.cellText(2, 7).contains(QStringLiteral("Fernfreigabe")));
        QCOMPARE(table.cellText(3, 2), QStringLiteral("nicht erreichbar"));
        QCOMPARE(table.cellText(3, 1),
                 w->connections[2]->connection->status()->host() + QStringLiteral(":") +
                     QString::number(w->connections[2]->connection->status()->port()));

        // The exports hold the rows.
        for (const char *name : {"Zugriffe.csv", "Zugriffe.html", "Zugriffe.pdf"}) {
            const QString file = m_files.filePath(QString::fromLatin1(name));
            FileDialogs::setNextFileName(file);
            lwMessageBox::setNextAnswer(1);
            overview->exportTable();
            QVERIFY2(QFileInfo::exists(file), name);
        }
        const QString csv = readText(m_files.filePath("Zugriffe.csv"));
        QCOMPARE(csv.count(QLatin1Char('\n')), 4);
        QVERIFY(csv.contains(QStringLiteral("\t901\tJa\t")));
        QVERIFY(csv.contains(QStringLiteral("nicht erreichbar")));
        const QString html = readText(m_files.filePath("Zugriffe.html"));
        QVERIFY(html.contains(QString::fromUtf8("Zugriffe: Öztürk, Ayşe (990001)")));
        QVERIFY(html.contains(QStringLiteral("Code, Chipkarte")));
        QVERIFY(readText(m_files.filePath("Zugriffe.pdf")).startsWith(QStringLiteral("%PDF")));
        overview->close();
    }

    // "Berechtigungsbericht" from the menu: every lock user of both reachable boxes.
    void fleetReport() {
        lwStudioMainForm *w = m_window.get();
        const QString file = m_files.filePath("Bericht.csv");
        FileDialogs::setNextFileName(file);
        lwMessageBox::setNextAnswer(1);
        auto *action = w->findChild<QAction *>("actionBerechtigungsbericht");
        QVERIFY(action);
        action->trigger();
        const QString csv = readText(file);
        const int members =
            m_locks.query(0, "SELECT COUNT(*) FROM MEMBERS").value(0).value(0).toInt() +
            m_locks.query(1, "SELECT COUNT(*) FROM MEMBERS").value(0).value(0).toInt();
        QCOMPARE(csv.count(QLatin1Char('\n')), 1 + members);
        const QString first = GuiDriver::rowOf(w->connections[0])->text(0);
        QVERIFY(csv.contains(QString::fromUtf8("990001\tÖztürk, Ayşe\t") + first +
                             QStringLiteral("\t901\tCode, Chipkarte\t")));
        QVERIFY(csv.contains(QString::fromUtf8("990002\tWeiß, Karl\t")));

        // Both exports of this suite's kind are in the audit trail.
        const QList<AuditEntry> entries =
            AuditTableModel::read(AuditLog::chainFiles(AuditLog::instance().directory()));
        QStringList details;
        for (const AuditEntry &entry : entries) {
            if (entry.action == QStringLiteral("export"))
                details << entry.detail;
        }
        QVERIFY(!details.filter(QStringLiteral("Zugriffe.pdf format=pdf report=access")).isEmpty());
        QVERIFY(!details
                     .filter(QStringLiteral("Bericht.csv format=csv report=fleet-access systems=3 "
                                            "unreachable=1 rows=%1")
                                 .arg(members))
                     .isEmpty());
    }
};

QTEST_MAIN(TestPersonSearch)
#include "tst_personsearch.moc"
