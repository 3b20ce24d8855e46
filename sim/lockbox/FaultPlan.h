#pragma once

#include <QString>

// The fault a box simulates, optionally limited to one command number (0 for the
// hardware-code request).
class FaultPlan {
public:
    enum Mode {
        None,
        Slow,
        NoReply,
        Drop,
        Garbage,
        WrongRoot,
        WrongSize,
        WrongCrc,
        ShortRecord,
        InUse,
        LoginRc,
        BadRows,
        NoRc,
        Huge,
    };

    // mode as on the command line ("slow", "login-rc", "none", …); cmd < 0 means every command.
    // Returns false with a message for an unknown mode or a bad argument.
    static bool parse(const QString &mode, const QString &arg, int cmd, FaultPlan *out,
                      QString *error);
    // "MODE[=ARG]" as given to --fault.
    static bool parseOption(const QString &text, int cmd, FaultPlan *out, QString *error);

    // The fault for a request with this command number, or None.
    Mode modeFor(int cmd) const;
    Mode mode() const { return mode_; }
    int delayMs() const { return delayMs_; }
    // For Huge: how many bytes of padding a reply carries.
    int paddingBytes() const { return paddingBytes_; }
    // For LoginRc: the rc to answer, or no rc element at all when loginRcMissing().
    int loginRc() const { return loginRc_; }
    bool loginRcMissing() const { return loginRcMissing_; }
    QString describe() const;

private:
    Mode mode_ = None;
    int cmd_ = -1;
    int delayMs_ = 0;
    int paddingBytes_ = 0;
    int loginRc_ = 0;
    bool loginRcMissing_ = false;
};
