/*
 * Turns a fault name and its argument into a FaultPlan, answers which fault applies to a given
 * command number, and renders the plan back as text. parse and describe both go through modeNames,
 * so any mode listed there round-trips: describe writes the name parse accepts, plus the same
 * argument after '='. parseOption only splits "MODE=ARG" and hands both parts to parse.
 */
#include "FaultPlan.h"

#include <array>
#include <utility>

namespace {

// Name for each Mode. The count 14 must match the number of entries. A Mode missing here could
// never be parsed and would be described as "none".
constexpr std::array<std::pair<const char *, FaultPlan::Mode>, 14> modeNames{{
    {"none", FaultPlan::None},
    {"slow", FaultPlan::Slow},
    {"no-reply", FaultPlan::NoReply},
    {"drop", FaultPlan::Drop},
    {"garbage", FaultPlan::Garbage},
    {"wrong-root", FaultPlan::WrongRoot},
    {"wrong-size", FaultPlan::WrongSize},
    {"wrong-crc", FaultPlan::WrongCrc},
    {"short-record", FaultPlan::ShortRecord},
    {"in-use", FaultPlan::InUse},
    {"login-rc", FaultPlan::LoginRc},
    {"bad-rows", FaultPlan::BadRows},
    {"no-rc", FaultPlan::NoRc},
    {"huge", FaultPlan::Huge},
}};

} // namespace

bool FaultPlan::parse(const QString &mode, const QString &arg, int cmd, FaultPlan *out,
                      QString *error) {
    // The plan is built locally and copied to out only at the end, so out is left untouched on
    // every error return.
    FaultPlan plan;
    bool known = false;
    for (const auto &[name, value] : modeNames) {
        if (mode == QLatin1String(name)) {
            plan.mode_ = value;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown fault mode '%1'").arg(mode);
        return false;
    }
    // Any negative cmd is stored as -1, which modeFor reads as every command.
    plan.cmd_ = cmd < 0 ? -1 : cmd;
    if (plan.mode_ == Slow) {
        bool ok = false;
        plan.delayMs_ = arg.toInt(&ok);
        // The delay must be 0 to one hour. An empty or non-numeric arg fails toInt, so "slow"
        // given without "=" ends here.
        if (!ok || plan.delayMs_ < 0 || plan.delayMs_ > 3600 * 1000) {
            *error = QStringLiteral("slow needs a delay in milliseconds (0 to 3600000)");
            return false;
        }
    } else if (plan.mode_ == Huge) {
        bool ok = false;
        plan.paddingBytes_ = arg.toInt(&ok);
        if (!ok || plan.paddingBytes_ < 0 || plan.paddingBytes_ > 256 * 1024 * 1024) {
            *error = QStringLiteral("huge needs a size in bytes (0 to 268435456)");
            return false;
        }
    } else if (plan.mode_ == LoginRc) {
        // "none" means the reply carries no rc element. Otherwise any integer is accepted,
        // negative ones included. Modes other than these three ignore arg.
        if (arg == QLatin1String("none")) {
            plan.loginRcMissing_ = true;
        } else {
            bool ok = false;
            plan.loginRc_ = arg.toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("login-rc needs a number or 'none'");
                return false;
            }
        }
    }
    *out = plan;
    return true;
}

bool FaultPlan::parseOption(const QString &text, int cmd, FaultPlan *out, QString *error) {
    // Splits at the first '=' only. "login-rc=none" gives mode "login-rc" and arg "none". "slow"
    // alone gives a null arg.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return parse(eq < 0 ? text : text.left(eq), eq < 0 ? QString() : text.mid(eq + 1), cmd, out,
                 error);
}

FaultPlan::Mode FaultPlan::modeFor(int cmd) const {
    // With cmd_ 5, modeFor(5) gives the mode and modeFor(3) gives None. With cmd_ -1, every
    // command gets the mode.
    if (mode_ == None || (cmd_ >= 0 && cmd != cmd_))
        return None;
    return mode_;
}

QString FaultPlan::describe() const {
    QString name = QStringLiteral("none");
    for (const auto &[n, value] : modeNames) {
        if (value == mode_)
            name = QLatin1String(n);
    }
    if (mode_ == Slow)
        name += QLatin1Char('=') + QString::number(delayMs_);
    if (mode_ == Huge)
        name += QLatin1Char('=') + QString::number(paddingBytes_);
    if (mode_ == LoginRc)
        name += QLatin1Char('=') +
                (loginRcMissing_ ? QStringLiteral("none") : QString::number(loginRc_));
    // A plan limited to one command reads like "slow=250 cmd=3".
    if (mode_ != None && cmd_ >= 0)
        name += QStringLiteral(" cmd=%1").arg(cmd_);
    return name;
}
