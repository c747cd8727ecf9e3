/*
 * Holds the window-free rules of user maintenance: what a save stores for a typed password, and
 * how the database guards' refusals are recognised and translated. Every guard refusal starts with
 * one fixed prefix. is_user_guard_refusal tests for it, and user_refusal_in_language cuts it off,
 * matches the remainder against a table of known sentences and rebuilds the English sentence from
 * the captured parts.
 */
#include "shell/zusrdtl_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/password_encoder.h"

#include <QRegularExpression>

namespace {

// The exact prefix of a guard refusal. Its length is what user_refusal_in_language cuts off before
// matching.
const QString kGuardPrefix = QStringLiteral("没有权限: ");

} // namespace

QString password_to_store(const QString &typed, bool newUser)
{
    // Blanks alone count as nothing typed. For example, three spaces give an empty result for an
    // existing user and an error for a new one.
    if (typed.trimmed().isEmpty()) {
        if (newUser)
            raise_error(QStringLiteral("Password cannot be blank!"));
        return QString();
    }
    // The untrimmed text is encoded, so surrounding blanks become part of the password.
    return encode_password(typed);
}

QString user_refusal_in_language(const QString &sentence, const QString &languageCode)
{
    // Only code E translates. Every other code returns the sentence unchanged, before any matching
    // is done.
    if (languageCode != QLatin1String("E"))
        return sentence;
    // The guards' sentences (179_admin_rights.sql); %1... are the users, ids and levels they name.
    static const struct
    {
        const char *chinese;
        const char *english;
    } sentences[] = {
        {"用户 (\\S+) 不能修改级别高于自己级别 (\\d+) 的用户 (\\S+)!",
         "User %1 cannot change user %3, whose level is above his own level %2!"},
        {"用户 (\\S+) 不能删除级别高于自己级别 (\\d+) 的用户 (\\S+)!",
         "User %1 cannot delete user %3, whose level is above his own level %2!"},
        {"用户 (\\S+) 不能修改用户 SUPERVISOR,只有 SUPERVISOR 自己才能修改!",
         "User %1 cannot change user SUPERVISOR; only SUPERVISOR himself can!"},
        {"用户 (\\S+) 不能使用用户编号 (\\S+),只有级别 99 的用户才能使用!",
         "User %1 cannot use the user ID %2; only users of level 99 can!"},
        {"用户 (\\S+) 不能把级别高于自己级别 (\\d+) 的用户 (\\S+) 设为对等用户!",
         "User %1 cannot make user %3, whose level is above his own level %2, an equivalent user!"},
        {"用户 (\\S+) 不能提高自己的级别!", "User %1 cannot raise his own level!"},
        {"用户 (\\S+) 不能更改自己的对等用户!", "User %1 cannot change his own equivalent user!"},
        {"用户 (\\S+) 不能给出高于自己级别 (\\d+) 的级别!",
         "User %1 cannot give a level above his own level %2!"},
        {"用户 SUPERVISOR 不能删除!", "User SUPERVISOR cannot be deleted!"},
        {"用户 SUPERVISOR 不能改名、停用或降低级别!",
         "User SUPERVISOR cannot be renamed, made inactive or lowered!"},
        {"用户 (\\S+) 不能修改其他用户之间的信息!", "User %1 cannot change messages between other users!"},
        {"信息的编号、发送时间和发送人不能更改!",
         "The number, date and sender of a message cannot be changed!"},
        {"只有收件人才能标记信息已读并填写处理情况!",
         "Only the receiver can mark a message read and note his action!"},
        {"收件人只能标记信息已读并填写处理情况!",
         "The receiver can only mark a message read and note his action!"},
        {"收件人已读的信息不能再修改!", "A message its receiver has read cannot be changed any more!"},
        {"用户编号 (\\S+) 已经存在,用户编号不分大小写和前后空格!",
         "The user ID %1 exists already; user IDs count without regard to case and surrounding blanks!"},
        {"新信息只能是未读的,处理情况由收件人填写!",
         "A new message is unread, and its action is its receiver's to note!"},
    };
    if (!is_user_guard_refusal(sentence))
        return sentence;
    const QString rest = sentence.mid(kGuardPrefix.size());
    for (const auto &s : sentences) {
        // The ^ and $ anchors force a pattern to match the whole remainder, not just a part of it.
        // Each pattern is built again on every call.
        const QRegularExpression pattern(QLatin1Char('^') + QString::fromUtf8(s.chinese) + QLatin1Char('$'));
        const QRegularExpressionMatch m = pattern.match(rest);
        if (!m.hasMatch())
            continue;
        QString english = QStringLiteral("No right: ") + QString::fromUtf8(s.english);
        // Captures fill %1, %2 and %3 by number. For example, a level refusal capturing user A,
        // level 50 and user B gives "User A cannot change user B, whose level is above his own
        // level 50!", where %3 appears before %2.
        for (int k = 1; k <= m.lastCapturedIndex(); ++k)
            english.replace(QLatin1Char('%') + QString::number(k), m.captured(k));
        return english;
    }
    // A prefixed sentence that matches no table entry stays in the database's own wording.
    return sentence;
}

bool is_user_guard_refusal(const QString &message)
{
    return message.startsWith(kGuardPrefix);
}
