#pragma once

// Fixture of the lock user administration suites: stand-in lock boxes over HTTPS with their
// certificate pinned, the real main window logged in to them, and helpers to select rows and
// read what the tree shows.

#include "GuiDriver.h"
#include "LockboxSim.h"

#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/lwMessageBox.h"
#include "ui/lwTreeWidgetItem.h"

#include <QSettings>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

namespace AdminTest {

// Answers the first modal dialog of type T that opens while it lives, with `act`; counts it.
template <typename T> class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T *)> act) : m_act(std::move(act)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            ++m_opened;
            m_act(dialog);
        });
        m_timer.start();
    }
    int opened() const { return m_opened; }

private:
    std::function<void(T *)> m_act;
    QTimer m_timer;
    int m_opened = 0;
};

// Guard for lock systems coming online over loopback.
constexpr int Online = 30000;

inline QString hostOf(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Host entry of a box, its certificate pinned as the administrator would.
inline QString pinnedHost(const LockboxSim &sim, int box) {
    Configurations::instance().setTrustedCertificate("127.0.0.1", sim.tlsPort(box),
                                                     LockboxSim::certificateSha256().toHex());
    return hostOf(sim.tlsPort(box));
}

// Host entry of a loopback port nobody answers on.
inline QString deadHost() {
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return QString();
    const quint16 port = closed.serverPort();
    closed.close();
    Configurations::instance().setTrustedCertificate("127.0.0.1", port, "00");
    return hostOf(port);
}

inline void storeHosts(const QStringList &hosts) {
    QSettings &s = Configurations::instance().settings();
    s.remove("hosts");
    s.setValue("hostLength", int(hosts.size()));
    for (int i = 0; i < hosts.size(); ++i)
        s.setValue(QStringLiteral("hosts/host%1").arg(i), hosts[i]);
}

inline bool online(const theLwConnection *record) {
    const lwTreeWidgetItem *row = GuiDriver::rowOf(record);
    return record->connection->status()->ready() && GuiDriver::polled(row) &&
           row->kind == lwTreeWidgetItem::KindLockOnline && GuiDriver::userGroup(row);
}

// True when every lock system shows its poll result, and those `expectOnline` say are online.
inline bool settled(const lwStudioMainForm *w, const QList<bool> &expectOnline) {
    if (w->runningWorkers.load() != 0)
        return false;
    for (int i = 0; i < w->connections.size(); ++i) {
        const theLwConnection *record = w->connections[i];
        if (record->connection->status()->changed.load() ||
            record->connection->status()->updating.load())
            return false;
        const bool wanted = i < expectOnline.size() ? expectOnline[i] : true;
        if (wanted ? !online(record) : !GuiDriver::polled(GuiDriver::rowOf(record)))
            return false;
    }
    return true;
}

// What every lock system shows, for failure messages.
inline QString describe(const lwStudioMainForm *w) {
    QStringList parts;
    for (const theLwConnection *record : w->connections) {
        const LwLockStatus *s = record->connection->status();
        parts << QStringLiteral("%1 [kind %2%3, ready %4, state %5%6%7: %8]")
                     .arg(GuiDriver::rowOf(record)->text(0))
                     .arg(GuiDriver::rowOf(record)->kind)
                     .arg(GuiDriver::rowOf(record)->isDisabled() ? ", greyed" : "")
                     .arg(s->ready())
                     .arg(s->state())
                     .arg(s->changed.load() ? ", changed" : "")
                     .arg(s->updating.load() ? ", updating" : "")
                     .arg(GuiDriver::childTexts(GuiDriver::rowOf(record))
                              .join(QStringLiteral(" / ")));
    }
    return parts.join(QStringLiteral("; "));
}

// Waits until settled(); false after the guard.
inline bool waitSettled(const lwStudioMainForm *w, const QList<bool> &expectOnline) {
    return QTest::qWaitFor([&] { return settled(w, expectOnline); }, Online);
}

using GuiDriver::findRow;

// Selects a row as the user does (the window's selection slot runs).
inline void select(lwStudioMainForm *w, QTreeWidgetItem *item) {
    auto *tree = w->findChild<QTreeWidget *>("mainTree");
    tree->clearSelection();
    tree->setCurrentItem(item);
}

// Lets every lock system be polled again and waits until the tree shows the result.
inline bool repoll(lwStudioMainForm *w, const QList<bool> &expectOnline = {}) {
    for (theLwConnection *record : std::as_const(w->connections)) {
        record->connection->invalidateMembers();
        record->connection->status()->changed = true;
    }
    return QTest::qWaitFor([&] { return settled(w, expectOnline); }, Online);
}

// The boxes the test answered, in order, as "header | message".
inline QStringList answeredTexts() {
    QStringList texts;
    for (const lwMessageBox::Answered &a : lwMessageBox::takeAnswered())
        texts << a.header + QStringLiteral(" | ") + a.message;
    return texts;
}

} // namespace AdminTest
