/*
 * Decides whether a user's row may log in, testing in a fixed order and stopping at the first
 * refusal, and turns a refusal into its text.
 */
#include "dataaccess/routines/login_checks.h"

bool is_locked_out(int fail_count, int max_try)
{
    // Example: max_try 3 locks at the third failure (fail_count 3), not at 2.
    return max_try != 0 && fail_count >= max_try;
}

LoginVerdict judge_user(const std::optional<LoginUserRow> &row, int max_try,
                        const std::function<bool(const QString &stored)> &password_matches)
{
    if (!row)
        return LoginVerdict::UnknownUser;
    if (row->status == QLatin1String("X"))
        return LoginVerdict::CancelledUser;
    if (is_locked_out(row->fail_count, max_try))
        return LoginVerdict::Locked;
    // Checked last, so password_matches is called only for an existing, active, unlocked user.
    if (!password_matches(row->password))
        return LoginVerdict::WrongPassword;
    return LoginVerdict::Accepted;
}

QString refusal_message(LoginVerdict verdict)
{
    switch (verdict) {
    case LoginVerdict::Accepted:
        return {};
    case LoginVerdict::TestServerOnly:
        return kMsgTestServerOnly + kLoginMessageSuffix;
    case LoginVerdict::UnknownUser:
        return kMsgUnknownUser + kLoginMessageSuffix;
    case LoginVerdict::CancelledUser:
        return kMsgCancelledUser + kLoginMessageSuffix;
    case LoginVerdict::Locked:
        return kMsgLockedUser + kLoginMessageSuffix;
    case LoginVerdict::WrongPassword:
        return kMsgWrongPassword + kLoginMessageSuffix;
    }
    return {};
}
