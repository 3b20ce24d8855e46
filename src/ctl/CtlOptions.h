#pragma once

#include <QString>
#include <QStringList>

// What one run of lockwarden-ctl is asked to do: the command with its arguments and the
// options that say where the fleet and the login come from.
struct CtlOptions {
    enum Command : int { Status, Export, Report, Snapshot, Plan, Apply, VerifyAudit, ReviewStatus };
    // Systems read at once unless --jobs says otherwise (the console's number).
    static constexpr int defaultJobs = 6;
    // Seconds to wait for every system to answer unless --timeout says otherwise.
    static constexpr int defaultTimeoutSeconds = 60;

    Command command = Status;
    bool json = false; // status, plan, apply, review-status --json
    QString format;    // export: "pdf", "html" or "csv"
    QString file;      // export, report, snapshot: the file to write
    QStringList files; // verify-audit: the trail's files, oldest first
    QString listFile;  // --list: a lock list file instead of the console's list
    QString configDir; // --config: another settings location
    qint64 user = 0;   // --user; 0: the console's last login user number
    QString passwordFile;
    qint64 approver = 0;          // apply --approver: the second person under dual control
    QString approverPasswordFile; // apply --approver-password-file
    int jobs = defaultJobs;
    int timeoutSeconds = defaultTimeoutSeconds;
    QString language; // --lang: "de", "en", or empty (the console's rule)

    // Whether the command logs in to the lock systems.
    bool readsFleet() const { return command != VerifyAudit && command != ReviewStatus; }
    // Whether the command paints (a PDF needs fonts and the offscreen platform).
    bool paints() const { return command == Export && format == QLatin1String("pdf"); }
};
