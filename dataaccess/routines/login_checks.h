#pragma once

#include <QString>

#include <functional>
#include <optional>

// The checks of a user who logs in, made by the server on the user's row: the order of the tests, the
// lock-out and the texts the user sees.

// Appended to every refusal of the login.
inline const QString kLoginMessageSuffix = QStringLiteral("请与管理员联系 ! ");

inline const QString kMsgEmptyLogin = QStringLiteral("用户编号和密码不能为空!");
inline const QString kMsgUnknownUser = QStringLiteral("错误:用户名不存在,");
inline const QString kMsgCancelledUser = QStringLiteral("错误:无效的用户名,");
inline const QString kMsgLockedUser = QStringLiteral("错误:该用户已经被锁定,");
inline const QString kMsgWrongPassword = QStringLiteral("错误:用户密码错误,");
// A session whose user has been given a new password meanwhile.
inline const QString kMsgPasswordChanged = QStringLiteral("错误:该用户的密码已经更改,请重新登录 ! ");
inline const QString kMsgTestServerOnly = QStringLiteral("在测试服务器中，只能用Test/Supervisor 用户,");

// The password dialog's refusals.
inline const QString kMsgPasswordEmpty = QStringLiteral("错误:密码不能为空 !");
inline const QString kMsgOldPasswordWrong = QStringLiteral("错误:老密码不正确 !");
inline const QString kMsgNewPasswordsDiffer = QStringLiteral("错误: 两次输入的新密码不相同 !");

// The RV_USR row the login reads.
struct LoginUserRow
{
    QString user_id;
    QString password; // the stored password hash
    int fail_count = 0;
    int success_count = 0;
    int level_no = 0;
    QString user_type_no;
    QString section;
    QString load_all_record_override;
    QString status;
    QString show_wh_warning;
    QString name;
};

enum class LoginVerdict {
    Accepted,
    TestServerOnly,
    UnknownUser,
    CancelledUser,
    Locked,
    WrongPassword,
};

// A user is locked once the failed logins reach the limit; a limit of 0 switches the lock-out off.
bool is_locked_out(int fail_count, int max_try);
// The checks on the row in their order: no row, cancelled, locked (before the password, so a locked
// user is refused even with the right password), then the password through password_matches.
LoginVerdict judge_user(const std::optional<LoginUserRow> &row, int max_try,
                        const std::function<bool(const QString &stored)> &password_matches);
// The refusal text with the suffix; empty for Accepted.
QString refusal_message(LoginVerdict verdict);
