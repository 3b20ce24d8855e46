// "Berechtigungsprüfung..." through the real main window against stand-in boxes: a review of
// both systems lists every active lock user; one person loses the whole access on one box and
// another person one right on the other box, everyone else is confirmed; closing and opening
// the window resumes the review; a lock user renamed on its box meanwhile needs a new decision;
// "Abschließen" applies the revocations (the boxes' databases hold them), the review ends with
// the results, its evidence as CSV and PDF names every decision, the trail holds the review's
// entries and its last hash is the one the evidence gives; the status bar's notice that a
// review is due goes away.
#include "../export/ExportTestTools.h"
#include "AdminTestSupport.h"
#include "TestSupport.h"
#include "TrailEntries.h"
#include "audit/AuditAction.h"
#include "review/ReviewTableModel.h"
#include "settings/Language.h"
#include "ui/DesiredStateWindow.h"
#include "ui/FileDialogs.h"
#include "ui/ReviewNotice.h"
#include "ui/ReviewWindow.h"
#include "ui/lwStudioMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace AdminTest;

namespace {

const QString ctlPath = QStringLiteral(LW_CTL_PATH);

} // namespace

class TestReviewWindow : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
    QTemporaryDir m_dir;

    ReviewWindow *openReview() {
        auto *action = m_window->findChild<QAction *>("actionBerechtigungspruefung");
        if (!action)
            return nullptr;
        action->trigger();
        ReviewWindow *window = m_window->findChild<ReviewWindow *>();
        if (!window || !QTest::qWaitFor([window] { return window->isReady(); }, 20000))
            return nullptr;
        return window;
    }

    // Shows only the rows of `person` (personnel number) on `system`, and selects them.
    static int selectPerson(ReviewWindow *window, qint64 person, const QString &system) {
        window->findChild<QComboBox *>("comboBoxState")->setCurrentIndex(0);
        window->findChild<QLineEdit *>("lineEditSystem")->setText(system);
        window->findChild<QLineEdit *>("lineEditPerson")->setText(QString::number(person));
        auto *view = window->findChild<QTableView *>("tableViewRows");
        view->selectAll();
        return window->model().rowCount();
    }

    static void clearFilters(ReviewWindow *window) {
        window->findChild<QLineEdit *>("lineEditSystem")->clear();
        window->findChild<QLineEdit *>("lineEditPerson")->clear();
        window->findChild<QComboBox *>("comboBoxState")->setCurrentIndex(0);
    }

    QString exportEvidence(ReviewWindow *window, const QString &name) {
        const QString file = m_dir.filePath(name);
        FileDialogs::setNextFileName(file);
        lwMessageBox::setNextAnswer(1); // "Speichern"
        window->exportEvidence();
        return file;
    }

    QString reviewNotice() const {
        const auto *label = m_window->findChild<QLabel *>("labelReviewDue");
        return label && label->isVisible() ? label->text() : QString();
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        // German as the console shows it, with the plural forms of its translation.
        QVERIFY(Language::install(*qApp, QStringLiteral("de")));
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 2;
        options.arguments = {"--members", "6"};
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        storeHosts({pinnedHost(m_sim, 0), pinnedHost(m_sim, 1)});
        m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(m_window);
        QVERIFY2(waitSettled(m_window.get(), {true, true}), qPrintable(describe(m_window.get())));
    }
    void cleanupTestCase() {
        lwMessageBox::clearAnswers();
        FileDialogs::clearAnswers();
        m_window.reset();
    }

    void reachedFromMenuAndToolButtonAndDueAtFirst() {
        // Nothing was ever reviewed: the status bar says so.
        m_window->reviewNotice()->check();
        QVERIFY2(reviewNotice().startsWith("Berechtigungsprüfung fällig: 2 Schlösser, noch nie "
                                           "geprüft"),
                 qPrintable(reviewNotice()));
        auto *menu = m_window->findChild<QMenu *>("menuDatei");
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.contains("Berechtigungsprüfung..."), qPrintable(texts.join('|')));
        auto *button = m_window->findChild<QToolButton *>("toolButtonReview");
        QVERIFY(button);
        button->click();
        ReviewWindow *window = m_window->findChild<ReviewWindow *>();
        QVERIFY(window && window->isVisible());
        QTRY_VERIFY(window->isReady());
        QVERIFY(!window->review());
        QVERIFY(window->findChild<QGroupBox *>("groupBoxStart")->isVisible());
        window->close();
        QTRY_VERIFY(!m_window->findChild<ReviewWindow *>());
    }

    void reviewDecideResumeAndFinish() {
        ReviewWindow *window = openReview();
        QVERIFY(window);
        QSignalSpy ready(window, &ReviewWindow::ready);
        window->begin(false);
        QVERIFY(ready.wait(20000));
        const Review *review = window->review();
        QVERIFY(review);
        QCOMPARE(review->systems().size(), 2);
        const int active0 = m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE=1").toInt();
        const int active1 = m_sim.value(1, "SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE=1").toInt();
        QCOMPARE(review->system(0).rows.size(), active0);
        QCOMPARE(review->system(1).rows.size(), active1);
        QCOMPARE(window->counterText(), QStringLiteral("0 von %1 geprüft").arg(active0 + active1));
        const QString box0 = hostOf(m_sim.tlsPort(0));
        const QString box1 = hostOf(m_sim.tlsPort(1));

        // Box 0: a person who is not the console's login loses the whole access.
        qint64 leaver = 0;
        for (const ReviewRow &row : review->system(0).rows) {
            if (row.member.persNumber > 0 && row.member.persNumber != LockboxSim::AdminId) {
                leaver = row.member.persNumber;
                break;
            }
        }
        QVERIFY(leaver > 0);
        QCOMPARE(selectPerson(window, leaver, box0), 1);
        window->findChild<QLineEdit *>("lineEditComment")->setText("Ausgeschieden");
        window->findChild<QPushButton *>("pushButtonRevoke")->click();
        QCOMPARE(window->counterText(), QStringLiteral("1 von %1 geprüft").arg(active0 + active1));
        // The console's own login cannot be revoked.
        QCOMPARE(selectPerson(window, LockboxSim::AdminId, box0), 1);
        window->findChild<QPushButton *>("pushButtonRevoke")->click();
        QVERIFY2(window->statusText().contains("meldet sich die Konsole an"),
                 qPrintable(window->statusText()));

        // Box 1: a person with more than one right loses one of them, through the menu.
        qint64 narrowed = 0;
        int lock = 0;
        int right = 0;
        for (const ReviewRow &row : review->system(1).rows) {
            int held = 0;
            for (const QList<int> &rights : row.member.rights)
                held += int(rights.size());
            if (row.member.persNumber > 0 && row.member.persNumber != LockboxSim::AdminId &&
                held >= 2) {
                narrowed = row.member.persNumber;
                for (int l = 0; l < 3 && !right; ++l) {
                    if (!row.member.rights[size_t(l)].isEmpty()) {
                        lock = l + 1;
                        right = row.member.rights[size_t(l)].first();
                    }
                }
                break;
            }
        }
        QVERIFY(narrowed > 0 && right > 0);
        QCOMPARE(selectPerson(window, narrowed, box1), 1);
        window->findChild<QLineEdit *>("lineEditComment")->setText("Nur noch Code");
        auto *menu = window->findChild<QToolButton *>("toolButtonRevokeRights")->menu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QAction *entry = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->data().toPoint() == QPoint(lock, right))
                entry = a;
        }
        QVERIFY(entry);
        entry->trigger();
        const Review::RowRef narrowedRow = window->model().refAt(0);
        QCOMPARE(review->row(narrowedRow).decision, ReviewRow::RevokeRights);
        QCOMPARE(Review::rightsPairs(review->row(narrowedRow).revoked),
                 QStringLiteral("%1:%2").arg(lock).arg(right));

        // Everyone else is confirmed: the open rows, all at once.
        clearFilters(window);
        window->findChild<QLineEdit *>("lineEditComment")->clear();
        window->findChild<QComboBox *>("comboBoxState")->setCurrentIndex(1); // "Offen"
        QCOMPARE(window->model().rowCount(), active0 + active1 - 2);
        window->findChild<QTableView *>("tableViewRows")->selectAll();
        window->findChild<QPushButton *>("pushButtonConfirm")->click();
        QCOMPARE(window->model().rowCount(), 0);
        QCOMPARE(window->counterText(), QStringLiteral("%1 von %1 geprüft").arg(active0 + active1));
        QVERIFY(window->findChild<QPushButton *>("pushButtonFinish")->isEnabled());

        // Closed and opened again: the same review, with every decision.
        const QString id = review->id();
        window->close();
        QTRY_VERIFY(!m_window->findChild<ReviewWindow *>());
        window = openReview();
        QVERIFY(window && window->review());
        review = window->review();
        QCOMPARE(review->id(), id);
        QCOMPARE(review->counts().decided, active0 + active1);
        QCOMPARE(review->counts().revoked, 1);
        QCOMPARE(review->counts().revokedRights, 1);
        QVERIFY(!window->findChild<QGroupBox *>("groupBoxStart")->isVisible());

        // A confirmed lock user renamed on box 0 meanwhile: a new decision is needed.
        const qint64 renamed = [&] {
            for (const ReviewRow &row : review->system(0).rows) {
                if (row.decision == ReviewRow::Confirm && row.member.persNumber != 0 &&
                    row.member.persNumber != LockboxSim::AdminId)
                    return row.member.persNumber;
            }
            return qint64(0);
        }();
        QVERIFY(renamed > 0);
        QVERIFY(m_sim.exec(0, QStringLiteral("UPDATE MEMBERS SET LASTNAME='Umbenannt' WHERE "
                                             "PERSNUMBER=%1")
                                  .arg(renamed)));
        QVERIFY(repoll(m_window.get(), {true, true}));
        QTRY_COMPARE(review->counts().changed, 1);
        QVERIFY(!window->findChild<QPushButton *>("pushButtonFinish")->isEnabled());
        window->findChild<QComboBox *>("comboBoxState")->setCurrentIndex(3); // changed
        QCOMPARE(window->model().rowCount(), 1);
        QCOMPARE(window->model().data(window->model().index(0, ReviewTableModel::Decision)),
                 QVariant(QStringLiteral("geändert seit Beginn")));
        window->findChild<QTableView *>("tableViewRows")->selectAll();
        window->findChild<QPushButton *>("pushButtonConfirm")->click();
        clearFilters(window);

        // "Abschließen": the revocations as a plan, applied after the one question.
        window->findChild<QPushButton *>("pushButtonFinish")->click();
        DesiredStateWindow *apply = window->applyWindow();
        QVERIFY(apply);
        QCOMPARE(DesiredStatePlan::counts(apply->plan()).writes(), 2);
        QSignalSpy finished(window, &ReviewWindow::reviewFinished);
        lwMessageBox::setNextAnswer(1);
        apply->applyPlan();
        QVERIFY2(finished.wait(90000),
                 qPrintable(apply->statusText() + " | " + apply->resultText(0, 0) + " | " +
                            window->statusText()));
        QVERIFY(review->isFinished());
        QCOMPARE(
            m_sim
                .value(0,
                       QStringLiteral("SELECT ACTIVE FROM MEMBERS WHERE PERSNUMBER=%1").arg(leaver))
                .toInt(),
            0);
        const int narrowedId =
            m_sim
                .value(1,
                       QStringLiteral("SELECT ID FROM MEMBERS WHERE PERSNUMBER=%1").arg(narrowed))
                .toInt();
        QCOMPARE(m_sim
                     .value(1, QStringLiteral("SELECT COUNT(*) FROM RIGHTS WHERE MEMBERS_ID=%1 "
                                              "AND RIGHTID=%2")
                                   .arg(narrowedId)
                                   .arg(right + 100 * (lock - 1)))
                     .toInt(),
                 0);
        QVERIFY(m_sim
                    .value(1, QStringLiteral("SELECT COUNT(*) FROM RIGHTS WHERE MEMBERS_ID=%1")
                                  .arg(narrowedId))
                    .toInt() > 0);
        QCOMPARE(review->row(review->rowOf(box1, narrowedId)).result, QStringLiteral("übernommen"));

        // The trail: the start, the decision batches, the end; its last hash is the review's.
        int starts = 0;
        int batches = 0;
        int ends = 0;
        for (const AuditEntry &entry : LwTest::trailEntries()) {
            starts += entry.action == QLatin1String(AuditAction::reviewStart) ? 1 : 0;
            batches += entry.action == QLatin1String(AuditAction::reviewDecision) ? 1 : 0;
            ends += entry.action == QLatin1String(AuditAction::reviewFinish) ? 1 : 0;
        }
        QCOMPARE(starts, 1);
        QCOMPARE(batches, 4); // revoke, the right, the open rows, the renamed one; not the refusal
        QCOMPARE(ends, 1);
        QProcess verify;
        verify.start(ctlPath, QStringList{"verify-audit"} +
                                  AuditLog::chainFiles(AuditLog::instance().directory()));
        QVERIFY(verify.waitForFinished(60000));
        const QByteArray verdict = verify.readAllStandardOutput();
        QVERIFY2(verify.exitCode() == 0, verdict.constData());
        QVERIFY(!review->trailHash().isEmpty());
        QVERIFY2(verdict.contains(review->trailHash()), verdict.constData());

        // The evidence names every decision, in CSV and in PDF.
        const QString csvFile = exportEvidence(window, "nachweis.csv");
        QFile csv(csvFile);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY2(text.contains("Ausgeschieden") && text.contains("Nur noch Code") &&
                     text.contains(QString::fromLatin1(review->trailHash())) &&
                     text.contains(QStringLiteral("%1 von %1").arg(active0 + active1)) &&
                     text.contains(QStringLiteral("Benutzernummer %1").arg(LockboxSim::AdminId)),
                 qPrintable(text));
        QCOMPARE(text.count("\tbestätigen\t"), active0 + active1 - 3);
        QCOMPARE(text.count("\tbestätigen (geändert seit Beginn)\t"), 1);
        QCOMPARE(text.count("\tentziehen\tAusgeschieden\t"), 1);
        QCOMPARE(
            text.count(
                QStringLiteral("\tRechte entziehen: %1:%2\tNur noch Code\t").arg(lock).arg(right)),
            1);
        QCOMPARE(text.count("\tübernommen\t"), 2);
        // Cells wrap in the PDF: its words are compared without the breaks.
        QString pdf = ExportTest::pdfText(exportEvidence(window, "nachweis.pdf"));
        pdf.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(pdf.contains("Ausgeschieden") && pdf.contains("NurnochCode") &&
                     pdf.contains(QString::fromLatin1(review->trailHash())) &&
                     pdf.count("bestätigen") == active0 + active1 - 2,
                 qPrintable(pdf));

        // Reviewed today: nothing due any more.
        QVERIFY2(reviewNotice().isEmpty(), qPrintable(reviewNotice()));
        apply->close();
        window->close();
        QTRY_VERIFY(!m_window->findChild<ReviewWindow *>());
        // The next review begins afresh.
        window = openReview();
        QVERIFY(window && !window->review());
        window->close();
    }
};

QTEST_MAIN(TestReviewWindow)
#include "tst_reviewwindow.moc"
