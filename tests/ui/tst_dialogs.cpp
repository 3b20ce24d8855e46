// The console's own dialogs: message box (every icon and button set, results, dragging), the
// login dialog, the about box, the splash window and the dock grip.
#include "settings/Configurations.h"
#include "ui/dockToolBar.h"
#include "ui/infoForm.h"
#include "ui/loadingForm.h"
#include "ui/loginForm.h"
#include "ui/lwMessageBox.h"

#include "GuiDriver.h"
#include "TestSupport.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

using GuiDriver::shownText;

namespace {

// Loads a resource as an image, so label pixmaps can be compared pixel by pixel. A missing path
// gives a null image.
QImage image(const QString &path) {
    return QPixmap(path).toImage();
}

} // namespace

// Receives URLs the about box hands to the desktop.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// Each dialog is built on its own without a main window. The QTimer::singleShot(0) calls run once
// exec has entered its event loop and drive the dialog from inside it.
class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void messageBoxIcons_data();
    void messageBoxIcons();
    void messageBoxResults_data();
    void messageBoxResults();
    void messageBoxDrag();
    void messageBoxAnswerQueue();
    void messageBoxGrowsForLongText();
    void messageBoxShowsTextsAsTyped_data();
    void messageBoxShowsTextsAsTyped();
    void loginForm_data();
    void loginForm();
    void loginFormStoredId();
    void aboutBox();
    void splashWindow();
    void dockGripPassesMouseOn();
};

// loginForm writes the last login id, so the settings must not be the user's.
void TestDialogs::initTestCase() {
    LwTest::isolateSettings();
}

// An empty text means that button is hidden. Code 17 is no known button set and keeps the
// platform's own texts.
void TestDialogs::messageBoxButtons_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("acceptText"); // empty: hidden
    QTest::addColumn<QString>("rejectText");
    QTest::addColumn<bool>("progress");
    QTest::newRow("Ok") << int(lwMessageBox::ButtonsOk) << "OK"
                        << "" << false;
    QTest::newRow("OkCancel") << int(lwMessageBox::ButtonsOkCancel) << "OK"
                              << "Abbrechen" << false;
    QTest::newRow("Cancel") << int(lwMessageBox::ButtonsCancel) << "Abbrechen"
                            << "" << false;
    QTest::newRow("None") << int(lwMessageBox::ButtonsNone) << ""
                          << "" << false;
    QTest::newRow("Progress") << int(lwMessageBox::ButtonsProgress) << ""
                              << "" << true;
    QTest::newRow("YesNo") << int(lwMessageBox::ButtonsYesNo) << "Ja"
                           << "Nein" << false;
    QTest::newRow("unknown code") << 17 << "&OK"
                                  << "&Cancel" << false;
}

// The button box always holds exactly two buttons, with unused ones hidden rather than removed.
// The accept button keeps AcceptRole in every set.
void TestDialogs::messageBoxButtons() {
    QFETCH(int, buttons);
    QFETCH(QString, acceptText);
    QFETCH(QString, rejectText);
    QFETCH(bool, progress);
    lwMessageBox box("Kopf", "Nachricht", lwMessageBox::IconAlert, buttons);
    box.show();
    auto *buttonBox = box.findChild<QDialogButtonBox *>("buttonBox");
    QVERIFY(buttonBox);
    QCOMPARE(buttonBox->buttons().size(), 2);
    QAbstractButton *accept = buttonBox->button(QDialogButtonBox::Ok);
    QAbstractButton *reject = buttonBox->button(QDialogButtonBox::Cancel);
    QCOMPARE(buttonBox->buttonRole(accept), QDialogButtonBox::AcceptRole);
    if (buttons == 17) {
        // Left as designed: the platform's own texts.
        QVERIFY(!accept->text().isEmpty() && accept->isVisible());
        QVERIFY(!reject->text().isEmpty() && reject->isVisible());
    } else {
        QCOMPARE(accept->isVisible(), !acceptText.isEmpty());
        QCOMPARE(reject->isVisible(), !rejectText.isEmpty());
        if (!acceptText.isEmpty())
            QCOMPARE(accept->text(), acceptText);
        if (!rejectText.isEmpty())
            QCOMPARE(reject->text(), rejectText);
    }
    auto *bar = box.findChild<QProgressBar *>("progressBar");
    QCOMPARE(bar->isVisible(), progress);
    QCOMPARE(bar->value(), 0);
    if (progress) {
        // The bar appears only for ButtonsProgress, at a fixed 353×23, and starts at 0 until
        // setProgress moves it.
        QCOMPARE(bar->size(), QSize(353, 23));
        box.setProgress(42);
        QCOMPARE(bar->value(), 42);
    }
    auto *header = box.findChild<QLabel *>("header");
    QCOMPARE(header->text(), QStringLiteral("Kopf"));
    QCOMPARE(header->font().pixelSize(), 20);
    QVERIFY(header->font().bold());
    QCOMPARE(box.findChild<QLabel *>("message")->text(), QStringLiteral("Nachricht"));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(box.size(), QSize(462, 181));
}

// Icon codes 0 to 4 each have their own image and position. Out-of-range codes 5 and -1 fall back
// to the alert image at (0, -10).
void TestDialogs::messageBoxIcons_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("alert") << 0 << ":/alert.png" << QPoint(0, -10);
    QTest::newRow("error") << 1 << ":/cross.png" << QPoint(0, -10);
    QTest::newRow("question") << 2 << ":/question2.png" << QPoint(0, 3);
    QTest::newRow("working") << 3 << ":/settings.png" << QPoint(0, -10);
    QTest::newRow("time") << 4 << ":/time.png" << QPoint(0, 10);
    QTest::newRow("unknown 5") << 5 << ":/alert.png" << QPoint(0, -10);
    QTest::newRow("unknown -1") << -1 << ":/alert.png" << QPoint(0, -10);
}

void TestDialogs::messageBoxIcons() {
    QFETCH(int, icon);
    QFETCH(QString, image);
    QFETCH(QPoint, pos);
    lwMessageBox box("Kopf", "Nachricht", icon, lwMessageBox::ButtonsOk);
    auto *label = box.findChild<QLabel *>("label");
    QVERIFY(label);
    QCOMPARE(label->pos(), pos);
    QCOMPARE(label->pixmap().toImage(), ::image(image));
    // The icon lies over the panel's left edge, on top of it.
    auto *frame = box.findChild<QFrame *>("frame");
    QVERIFY(label->geometry().intersects(frame->geometry()));
    // Sibling widgets later in the children list are drawn above earlier ones, so the icon's
    // higher index puts it over the panel.
    QVERIFY(box.children().indexOf(label) > box.children().indexOf(frame));
}

// Result 1 follows the accept button's role, not its text, so a lone "Abbrechen" button accepts.
// Escape gives 0.
void TestDialogs::messageBoxResults_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("action"); // "accept", "reject" or "escape"
    QTest::addColumn<int>("result");
    QTest::newRow("single Abbrechen accepts") << int(lwMessageBox::ButtonsCancel) << "accept" << 1;
    QTest::newRow("Ok escape") << int(lwMessageBox::ButtonsOk) << "escape" << 0;
    QTest::newRow("Ja") << int(lwMessageBox::ButtonsYesNo) << "accept" << 1;
    QTest::newRow("Nein") << int(lwMessageBox::ButtonsYesNo) << "reject" << 0;
    QTest::newRow("OkCancel Abbrechen") << int(lwMessageBox::ButtonsOkCancel) << "reject" << 0;
}

// The single-shot timer fires only once exec has shown the box, so the click or key reaches a
// visible dialog. Both the return value of exec and result() must match.
void TestDialogs::messageBoxResults() {
    QFETCH(int, buttons);
    QFETCH(QString, action);
    lwMessageBox box("Kopf", "Nachricht", lwMessageBox::IconQuestion, buttons);
    auto *buttonBox = box.findChild<QDialogButtonBox *>("buttonBox");
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(box.isVisible());
        if (action == "escape")
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            QTest::mouseClick(buttonBox->button(action == "accept" ? QDialogButtonBox::Ok
                                                                   : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
    });
    const int result = box.exec();
    QTEST(result, "result");
    QTEST(box.result(), "result");
}

// Press and move are sent straight to the box. Moving the pointer by (37, -21) from grab point
// (200, 60) must move the window by exactly that offset.
void TestDialogs::messageBoxDrag() {
    lwMessageBox box("Kopf", "Nachricht", lwMessageBox::IconAlert, lwMessageBox::ButtonsOk);
    box.move(100, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPoint start = box.pos();
    const QPoint grab(200, 60); // on the panel, away from the buttons
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grab), QPointF(box.mapToGlobal(grab)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    const QPoint target = box.mapToGlobal(grab) + QPoint(37, -21);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab), QPointF(target), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QCOMPARE(box.pos(), start + QPoint(37, -21));
    // The grab point stays under the pointer.
    QCOMPARE(box.pos() + grab, target);
}

// Queued answers are used first in, first out: exec returns them without waiting for a user.
// takeAnswered returns, in order, each box's header, message, icon and buttons.
void TestDialogs::messageBoxAnswerQueue() {
    lwMessageBox::clearAnswers();
    lwMessageBox::setNextAnswer(1);
    lwMessageBox::setNextAnswer(0);
    lwMessageBox first("Eins", "erste Frage", lwMessageBox::IconQuestion,
                       lwMessageBox::ButtonsYesNo);
    QCOMPARE(first.exec(), 1);
    lwMessageBox second("Zwei", "zweite Frage", lwMessageBox::IconWorking,
                        lwMessageBox::ButtonsOkCancel);
    QCOMPARE(second.exec(), 0);
    QCOMPARE(second.result(), 0);
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    const auto log = lwMessageBox::takeAnswered();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].header, QStringLiteral("Eins"));
    QCOMPARE(log[1].message, QStringLiteral("zweite Frage"));
    QCOMPARE(log[1].icon, int(lwMessageBox::IconWorking));
    QCOMPARE(log[1].buttons, int(lwMessageBox::ButtonsOkCancel));
}

// A long message grows the box in height only. The label gets at least its heightForWidth, the
// buttons sit below it, the panel stays inside the box and the width stays 462.
void TestDialogs::messageBoxGrowsForLongText() {
    const QString longText = QString("Ein sehr langer Text. ").repeated(20);
    lwMessageBox box("Kopf", longText, lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
    auto *message = box.findChild<QLabel *>("message");
    auto *buttonBox = box.findChild<QDialogButtonBox *>("buttonBox");
    box.growToFitMessage();
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    QVERIFY(buttonBox->y() >= message->geometry().bottom());
    QVERIFY(box.findChild<QFrame *>("frame")->geometry().bottom() < box.height());
    QCOMPARE(box.width(), 462);
    // A short message keeps the designed size.
    lwMessageBox shortBox("Kopf", "kurz", lwMessageBox::IconAlert, lwMessageBox::ButtonsOk);
    shortBox.growToFitMessage();
    QCOMPARE(shortBox.size(), QSize(462, 181));
}

// Header and message carry names from locks and the staff directory: shown as typed. Only a
// message the caller built as HTML (with its outside texts escaped) is shown formatted.
void TestDialogs::messageBoxShowsTextsAsTyped_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("html"); // the caller marks the message as HTML
    QTest::addColumn<QString>("shownMessage");
    QTest::newRow("markup in a server name and a member name")
        << "<b>Tresor</b> Süd"
        << "Es existiert bereits <i>Müller</i>, Anna (4711) auf dem Schloss. Daten überschreiben?"
        << false
        << "Es existiert bereits <i>Müller</i>, Anna (4711) auf dem Schloss. Daten überschreiben?";
    QTest::newRow("entities and ampersands")
        << "Müller &amp; Söhne"
        << "O'Brien & Co &lt;Nord&gt;" << false << "O'Brien & Co &lt;Nord&gt;";
    QTest::newRow("the caller's own HTML")
        << "Zertifikat vertrauen"
        << "Das Zertifikat von <b>tresor &lt;1&gt;</b> ist neu.<br/>Ja?" << true
        << "Das Zertifikat von tresor <1> ist neu.\nJa?";
}

void TestDialogs::messageBoxShowsTextsAsTyped() {
    QFETCH(QString, header);
    QFETCH(QString, message);
    QFETCH(bool, html);
    QFETCH(QString, shownMessage);
    lwMessageBox box(header, message, lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
    if (html)
        box.setRichTextMessage();
    QCOMPARE(shownText(box.findChild<QLabel *>("header")), header);
    QCOMPARE(shownText(box.findChild<QLabel *>("message")), shownMessage);
}

// remember is passed to setIdEditable and decides whether the id is stored as the last login. Text
// that is not a number gives 0. Escape still parses 815 but leaves the stored 77 unchanged.
void TestDialogs::loginForm_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("idText");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<qint64>("storedAfter");
    QTest::newRow("start-up login stores id")
        << true << "9000000001" << true << qint64(9000000001LL) << qint64(9000000001LL);
    QTest::newRow("other login does not store")
        << false << "815" << true << qint64(815) << qint64(77);
    QTest::newRow("not a number is 0") << true << "12a" << true << qint64(0) << qint64(0);
    QTest::newRow("escape") << true << "815" << false << qint64(815) << qint64(77);
}

void TestDialogs::loginForm() {
    QFETCH(bool, remember);
    QFETCH(QString, idText);
    QFETCH(bool, confirm);
    // Set before the form is built, because the id field already shows "77" right after
    // construction.
    Configurations::instance().setLastLoginId(77);
    ::loginForm form;
    auto *id = form.findChild<QLineEdit *>("lineEditUserId");
    auto *password = form.findChild<QLineEdit *>("lineEditPassword");
    // The id field is disabled until setIdEditable. It is enabled afterwards with either argument,
    // so the argument only decides about storing.
    QVERIFY(!id->isEnabled());
    QCOMPARE(id->text(), QStringLiteral("77"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(form.size(), QSize(311, 209));
    form.setIdEditable(remember);
    QVERIFY(id->isEnabled());
    QTimer::singleShot(0, &form, [&] {
        id->setText(idText);
        // A password full of URL-reserved characters must come back unchanged.
        password->setText("gEhe+im&=#%");
        auto *box = form.findChild<QDialogButtonBox *>("buttonBox");
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Ok"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        if (confirm)
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else
            QTest::keyClick(&form, Qt::Key_Escape);
    });
    form.exec();
    QCOMPARE(form.isAccepted(), confirm);
    QTEST(form.loginData().userNumber, "number");
    QCOMPARE(form.loginData().password, QStringLiteral("gEhe+im&=#%"));
    QTEST(Configurations::instance().lastLoginId(), "storedAfter");
}

// A stored id of 0 shows an empty field, not "0".
void TestDialogs::loginFormStoredId() {
    Configurations::instance().setLastLoginId(0);
    ::loginForm form;
    QCOMPARE(form.findChild<QLineEdit *>("lineEditUserId")->text(), QString());
}

// The sink catches the https links, so clicking the buttons opens no browser. The handler is
// removed at the end, so later tests in the process are not affected.
void TestDialogs::aboutBox() {
    UrlSink sink;
    QDesktopServices::setUrlHandler("https", &sink, "open");
    infoForm about;
    QCOMPARE(about.findChild<QLabel *>("labelTitle")->text(),
             QStringLiteral("Lock Warden Studio v. 0.8"));
    QCOMPARE(about.windowTitle(), QStringLiteral("Info über Lock Warden Studio"));
    QCOMPARE(about.size(), QSize(526, 447));
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    about.show();
    QTest::mouseClick(about.findChild<QPushButton *>("btnHomepage"), Qt::LeftButton);
    QTest::mouseClick(about.findChild<QPushButton *>("btnUpdate"), Qt::LeftButton);
    // Homepage and update page must be two different URLs, in click order.
    QCOMPARE(sink.urls, QList<QUrl>({infoForm::homepageUrl(), infoForm::updatePageUrl()}));
    QVERIFY(sink.urls[0] != sink.urls[1]);
    QTest::mouseClick(about.findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QDesktopServices::unsetUrlHandler("https");
}

// The splash screen is checked by its size, its frameless flags, a label showing the logo resource
// and the waiting text in one of its labels.
void TestDialogs::splashWindow() {
    loadingForm splash;
    QCOMPARE(splash.objectName(), QStringLiteral("loadingForm"));
    QCOMPARE(splash.size(), QSize(419, 189));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QStringList texts;
    bool logo = false;
    for (QLabel *label : splash.findChildren<QLabel *>()) {
        texts << label->text();
        logo = logo || label->pixmap().toImage() == image(":/Lock_Warden_lang_TL_trans.png");
    }
    QVERIFY(logo);
    QVERIFY(texts.join(' ').contains("Bitte warten..."));
}

// Each mouse event is accepted before sending and must come back ignored. An ignored mouse event
// goes on to the parent, so the dock holding the grip still receives presses, moves and clicks.
void TestDialogs::dockGripPassesMouseOn() {
    dockToolBar grip;
    QCOMPARE(grip.size(), QSize(12, 61));
    QCOMPARE(grip.minimumSize(), QSize(12, 34));
    QCOMPARE(grip.findChild<QFrame *>("line")->geometry(), QRect(3, 4, 3, 32));
    QCOMPARE(grip.findChild<QFrame *>("line_2")->geometry(), QRect(6, 4, 3, 32));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseMove,
                              QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        event.accept();
        QCoreApplication::sendEvent(&grip, &event);
        QVERIFY2(!event.isAccepted(), "the grip must leave mouse events to the dock");
    }
}

// Creates the application object the dialogs need and runs the private slots in order.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
