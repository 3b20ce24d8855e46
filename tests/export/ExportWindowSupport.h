#pragma once

// Drives the real main window for the export suites: answering the start-up login and the
// export's file dialog, storing a fleet of stand-in boxes, waiting until they are online.

#include "GuiDriver.h"
#include "LockboxSim.h"

#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/lwStudioMainForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace ExportWindow {

using GuiDriver::whenModal;

// Stores boxes [0, n) of `sim` as the window's lock list, their certificates pinned, plus
// `extraHosts` (e.g. a host nobody answers on).
inline void storeFleet(const LockboxSim &sim, int n, const QStringList &extraHosts = {}) {
    QList<Configurations::HostEntry> hosts;
    for (int i = 0; i < n; ++i) {
        Configurations::instance().setTrustedCertificate(
            QStringLiteral("127.0.0.1"), sim.tlsPort(i), LockboxSim::certificateSha256().toHex());
        hosts.append({QStringLiteral("127.0.0.1"), sim.tlsPort(i)});
    }
    for (const QString &spec : extraHosts) {
        const LwLoginData login = LockwardenConnection::parseHostSpec(spec);
        hosts.append({login.host, login.port});
    }
    Configurations::instance().storeHostList(hosts);
}

// Builds the main window as main() does, logging in as the stand-in's administrator.
inline std::unique_ptr<lwStudioMainForm> openWindow() {
    auto window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    if (window && window->startupCancelled())
        return nullptr;
    return window;
}

// True once the first `n` lock systems are online with their member lists cached.
inline bool online(const lwStudioMainForm &w, int n) {
    if (w.connections.size() < n)
        return false;
    for (int i = 0; i < n; ++i) {
        const LockwardenConnection *c = w.connections[i]->connection;
        if (!c->status()->ready() || !c->cachedMembers())
            return false;
    }
    return true;
}

// What the export's file dialog showed.
struct DialogSeen {
    bool shown = false;
    QString caption;
    QString directory;
    QStringList filters;
};

// Answers the next save dialog with `path` (confirming an overwrite), or cancels it when
// `path` is empty.
inline std::shared_ptr<DialogSeen> answerSaveDialog(const QString &path) {
    auto seen = std::make_shared<DialogSeen>();
    whenModal<QFileDialog>([seen, path](QFileDialog *dialog) {
        seen->shown = true;
        seen->caption = dialog->windowTitle();
        seen->directory = dialog->directory().absolutePath();
        seen->filters = dialog->nameFilters();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        if (QFileInfo::exists(path)) {
            whenModal<QMessageBox>(
                [](QMessageBox *question) { question->button(QMessageBox::Yes)->click(); });
        }
        // Typed as a whole path, as a user may (the directory need not exist).
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // the dialog's own checks run
    });
    return seen;
}

} // namespace ExportWindow
