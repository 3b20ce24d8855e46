// The HTML fragments of the lock user page: their exact order and text, the rights lines per
// lock, the lock user without a slot, and escaping of every text that comes from the lock.
#include "locks/MemberPage.h"

#include <QtTest>

namespace {

// Fixed names, id 17 and a personnel number past 32 bits, with the given lock user slot and one
// rights list per lock.
LockMember member(int lockUser, std::array<QList<int>, 3> rights) {
    LockMember m;
    m.lastName = QStringLiteral("Weiß");
    m.firstName = QStringLiteral("Jürgen");
    m.id = 17;
    m.lockUser = lockUser;
    m.persNumber = 5000000001LL; // beyond 32 bits
    m.rights = rights;
    return m;
}

// Every page opens with these three fragments: the server name underlined at 20pt, then "last,
// first", then the number line.
const QString serverLine =
    QStringLiteral("<FONT style=\"font-size:20pt;text-decoration: underline;\">Tresor Süd</FONT>"
                   "<P/><P/>");
const QString nameLine =
    QStringLiteral("<FONT style=\"font-size:20pt\">Weiß, Jürgen</FONT><P/><P/>");
const QString numberLine =
    QStringLiteral("<FONT style=\"font-size:10pt\">ID Nummer: 5000000001<BR/>");
// Follows the lock user slot when lock 1 holds right 1.
const QString webAdmin = QStringLiteral("<p/><b>Web Administrator</b>");

// Opens a lock's rights lines; it appears whenever that lock's list is not empty, even if no id in
// it has a line.
QString lockHeader(int lock) {
    return QStringLiteral("<p/><b>Berechtigungen Schloss %1:</b><br/>").arg(lock);
}

} // namespace

class TestMemberPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fragments_data();
    void fragments();
    void textsFromTheLockAreEscaped();
};

// Each row gives the lock user slot, three rights lists and the fragments expected after the
// number line.
void TestMemberPage::fragments_data() {
    QTest::addColumn<int>("lockUser");
    QTest::addColumn<QList<int>>("lock1");
    QTest::addColumn<QList<int>>("lock2");
    QTest::addColumn<QList<int>>("lock3");
    QTest::addColumn<QStringList>("tail"); // the fragments after the personnel number

    // Right 2 gives the Code line and right 10 the remote-release line.
    QTest::newRow("rights 2 and 10 in list order")
        << 12 << QList<int>{2, 10} << QList<int>{} << QList<int>{}
        << QStringList{"Schloss ID: 12", lockHeader(1), "<li>Code</li>",
                       "<li>benötigt Fernfreigabe</li>"};
    QTest::newRow("list order kept, not sorted")
        << 12 << QList<int>{10, 2} << QList<int>{} << QList<int>{}
        << QStringList{"Schloss ID: 12", lockHeader(1), "<li>benötigt Fernfreigabe</li>",
                       "<li>Code</li>"};
    // Trace: slot 0 prints as 0; right 1 on lock 1 adds Web Administrator; of lock 1's ids only 3
    // has a line; lock 2's ids give its header alone; lock 3 maps 9, 8, 7, 5, 2, 10 and 3 to one
    // line each, in list order.
    QTest::newRow("every line, ids without a line skipped")
        << 0 << QList<int>{1, 0, 3} << QList<int>{4, 6, 11, 99} << QList<int>{9, 8, 7, 5, 2, 10, 3}
        << QStringList{"Schloss ID: 0",
                       webAdmin,
                       lockHeader(1),
                       "<li>Chipkarte</li>",
                       lockHeader(2),
                       lockHeader(3),
                       "<li>EMA</li>",
                       "<li>2 Augen Öffnung</li>",
                       "<li>ohne Zeitverzögerung</li>",
                       "<li>2 aus x</li>",
                       "<li>Code</li>",
                       "<li>benötigt Fernfreigabe</li>",
                       "<li>Chipkarte</li>"};
    // Slot -1 shows keine and no rights lines at all; Web Administrator appears only when lock 1
    // has right 1.
    QTest::newRow("no lock user slot: web administrator only")
        << -1 << QList<int>{1, 2} << QList<int>{3} << QList<int>{10}
        << QStringList{"Schloss ID: keine", webAdmin};
    QTest::newRow("no lock user slot, no web administrator")
        << -1 << QList<int>{2} << QList<int>{} << QList<int>{} << QStringList{"Schloss ID: keine"};
    // Right 1 on locks 2 and 3 gives only their empty headers.
    QTest::newRow("web administrator counts on lock 1 only")
        << 3 << QList<int>{} << QList<int>{1} << QList<int>{1}
        << QStringList{"Schloss ID: 3", lockHeader(2), lockHeader(3)};
    // With every list empty no header appears.
    QTest::newRow("no rights at all")
        << 4 << QList<int>{} << QList<int>{} << QList<int>{} << QStringList{"Schloss ID: 4"};
}

void TestMemberPage::fragments() {
    QFETCH(int, lockUser);
    QFETCH(QList<int>, lock1);
    QFETCH(QList<int>, lock2);
    QFETCH(QList<int>, lock3);
    QFETCH(QStringList, tail);
    const QStringList expected = QStringList{serverLine, nameLine, numberLine} + tail;
    QCOMPARE(MemberPage::fragments(member(lockUser, {lock1, lock2, lock3}),
                                   QStringLiteral("Tresor Süd")),
             expected);
}

// The server name and both names are HTML-escaped: <, >, & and the double quote.
void TestMemberPage::textsFromTheLockAreEscaped() {
    LockMember m = member(1, {});
    m.lastName = QStringLiteral("<b>Fett</b>");
    m.firstName = QStringLiteral("A & \"B\"");
    const QStringList page = MemberPage::fragments(m, QStringLiteral("<i>Tresor</i>"));
    QCOMPARE(page.at(0), QStringLiteral("<FONT style=\"font-size:20pt;text-decoration: "
                                        "underline;\">&lt;i&gt;Tresor&lt;/i&gt;</FONT><P/><P/>"));
    QCOMPARE(page.at(1), QStringLiteral("<FONT style=\"font-size:20pt\">&lt;b&gt;Fett&lt;/b&gt;, "
                                        "A &amp; &quot;B&quot;</FONT><P/><P/>"));
    // The waiting text is a fixed fragment.
    QCOMPARE(MemberPage::waitingFragment(),
             QStringLiteral("<FONT style=\"font-size:20pt\">Bitte warten...</FONT>"));
}

QTEST_APPLESS_MAIN(TestMemberPage)
#include "tst_memberpage.moc"
