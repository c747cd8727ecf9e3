/* What the administration programs maintain is written only for a user who may, whatever statement a
   workstation sends. The screens hide what a user may not open, but every workstation holds the
   connection key and could send its own SQL; these triggers ask the attachment's logged-in user
   (SP_SESSION_MAY, 177_sessions.sql) before any row of the administration tables is written. A right to
   look is no right to write: each change takes the position of the program's rights that the rights
   screen shows for it (1 help, 2 new, 3 edit, 4 delete, 5 status change, 6 view, 7 copy, 8 print, 9 to
   11 the program's own functions):

     users                                  ZUSRMAS new or copy, edit, delete, of users whose level
                                            is at most one's own; no one raises his own level, gives
                                            one above his own or an equivalent above his own;
                                            SUPERVISOR is his own and stays
     rights                                 level 99 (SUPERVISOR and ADMIN, the rights screen's
                                            users); the rights left behind go with a deleted user or
                                            program
     menus                                  ZMENUSET new or copy, edit, delete
     program catalogue                      ZPGMMAS new or copy, edit, delete
     list parameters                        ZPGMMAS's "Parameter" (9), the list parameter editor
     company setup                          SETPARM's "Run" (1), the setup wizard; its history log also
                                            ZHISTLOG, its list parameter text also ZPGMPARM's edit
     company record                         ZCOMPMAS edit
     currencies                             ZCURMAS new or copy, edit, delete
     rates                                  ZCURMAS's "Rate" (9), the rate screen
     document types                         ZDOCDTL edit (new and delete it does not offer)
     counters                               ZSEQDTL edit; a number drawn for a document passes
     periods and month locks                ZPERDDTL: a month added by its new, locked or unlocked by
                                            its edit, fiscal years made and removed by "Fiscal Yr" (9,
                                            the program ZPERDCTL), month and year ends by "Period End"
                                            (10, the program PERDEND)
     support log, deleting                  ZSYSLOG delete
     user messages                          sent in one's own name only, unread and without an
                                            action; the receiver as stored marks it read and notes
                                            the action, the sender changes text and receiver while it
                                            is unread, and a new receiver finds it unread and without
                                            an action

   A position the program does not offer is held by no one but the super users. The super users
   (SUPERVISOR, level 99) hold every right and pass; so does the database's owner (the scripts, isql,
   the server's own attachment that keeps the login stamps and changes a user's own password). An
   attachment on which nobody has logged in writes none of these rows. The refusal is an exception, so
   the statement that tried changes nothing.

   A user is one id whatever its case or the blanks around it: every user id is stored in its normal
   form (USERID_NORMAL, 176_admin_guards.sql), and an id that differs from another user's only in case
   or blanks is refused, to the owner too. What a user's rename or delete carries along
   (USER_ROWS_FOLLOW) passes the guards of those rows under the mark USER_ROWS. */

CREATE EXCEPTION E_NO_RIGHT '没有权限';

SET TERM ^ ;

/* Nothing when the attachment holds one of the rights IRIGHTS: items "PROGRAM:n" joined by commas, n
   the position of the program's rights the work takes. An item without a position names a program that
   offers no positions at all (every caption empty), whose grant is the right to run it; for a program
   that offers positions such an item grants nothing. Otherwise refuses with one sentence naming IWHAT
   (what the statement tried, verb first) and the rights it takes, by the captions the rights screen
   shows. */
CREATE OR ALTER PROCEDURE ADMIN_RIGHT_REQUIRE (IRIGHTS VARCHAR(200), IWHAT VARCHAR(60))
AS
DECLARE VARIABLE rest VARCHAR(201);
DECLARE VARIABLE item VARCHAR(40);
DECLARE VARIABLE pgm VARCHAR(30);
DECLARE VARIABLE fn SMALLINT;
DECLARE VARIABLE p INTEGER;
DECLARE VARIABLE may CHAR(1);
DECLARE VARIABLE offers CHAR(1);
DECLARE VARIABLE caption VARCHAR(20);
DECLARE VARIABLE named VARCHAR(60);
DECLARE VARIABLE needed VARCHAR(600);
DECLARE VARIABLE userid VARCHAR(10);
BEGIN
    rest = IRIGHTS || ',';
    needed = '';
    WHILE (rest <> '') DO
    BEGIN
        p = POSITION(',' IN rest);
        item = TRIM(SUBSTRING(rest FROM 1 FOR p - 1));
        rest = SUBSTRING(rest FROM p + 1);
        IF (item <> '') THEN
        BEGIN
            p = POSITION(':' IN item);
            pgm = UPPER(TRIM(IIF(p > 0, SUBSTRING(item FROM 1 FOR p - 1), item)));
            fn = IIF(p > 0, CAST(TRIM(SUBSTRING(item FROM p + 1)) AS SMALLINT), 0);
            offers = 'N';
            caption = '';
            SELECT IIF(TRIM(COALESCE(FUNCTION1, '') || COALESCE(FUNCTION2, '') || COALESCE(FUNCTION3, '')
                            || COALESCE(FUNCTION4, '') || COALESCE(FUNCTION5, '') || COALESCE(FUNCTION6, '')
                            || COALESCE(FUNCTION7, '') || COALESCE(FUNCTION8, '') || COALESCE(FUNCTION9, '')
                            || COALESCE(FUNCTION10, '') || COALESCE(FUNCTION11, '')
                            || COALESCE(FUNCTION12, '')) = '', 'N', 'Y'),
                   TRIM(COALESCE(DECODE(:fn, 1, FUNCTION1, 2, FUNCTION2, 3, FUNCTION3, 4, FUNCTION4,
                                        5, FUNCTION5, 6, FUNCTION6, 7, FUNCTION7, 8, FUNCTION8,
                                        9, FUNCTION9, 10, FUNCTION10, 11, FUNCTION11, 12, FUNCTION12), ''))
              FROM RV_PGM WHERE PROGRAMID = :pgm
              INTO :offers, :caption;
            may = 'N';
            IF (fn BETWEEN 1 AND 12 OR offers = 'N') THEN
                SELECT OMAY FROM SP_SESSION_MAY(:pgm, :fn) INTO :may;
            IF (may = 'Y') THEN
                EXIT;
            named = pgm || IIF(fn BETWEEN 1 AND 12, ' [' || IIF(caption = '', fn, caption) || ']', '');
            needed = IIF(needed = '', named, needed || ' / ' || named);
        END
    END
    SELECT OUSERID FROM SP_SESSION_USER INTO :userid;
    IF (COALESCE(userid, '') = '') THEN
        EXCEPTION E_NO_RIGHT '没有权限: 尚未登录,不能' || IWHAT || '!';
    EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能' || IWHAT || ',需要模块 ' || needed || ' 的权限!';
END^

/* Granting rights is the rights screen's work, which the main menu opens for the super users (level
   99, SUPERVISOR and ADMIN among them): the level decides, not the name, so a user who came by one of
   those names some other way grants nothing. */
CREATE OR ALTER PROCEDURE ADMIN_RIGHTS_GRANTER
RETURNS (OMAY CHAR(1), OUSERID VARCHAR(10))
AS
DECLARE VARIABLE lvl SMALLINT;
DECLARE VARIABLE owner CHAR(1);
BEGIN
    SELECT OUSERID, OLEVELNO, OWNER FROM SP_SESSION_USER INTO :OUSERID, :lvl, :owner;
    OMAY = IIF(owner = 'Y' OR lvl >= 99, 'Y', 'N');
    SUSPEND;
END^

/* @expand admin_guard
TABLE RV_USR
NEW ZUSRMAS:2,ZUSRMAS:7
EDIT ZUSRMAS:3
DELETE ZUSRMAS:4
WHAT 用户资料
PASS
USES
@end */

/* Ids in their normal form, the equivalent user's too; an id that is another user's in another case or
   with blanks around it is refused, whoever writes it: such a twin would be a second user to the table
   and the same one to the login and the session. */
CREATE OR ALTER TRIGGER RV_USR_BIU_USERID FOR RV_USR
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE twin VARCHAR(10);
BEGIN
    NEW.USERID = USERID_NORMAL(NEW.USERID);
    IF (NEW.EQUALUSERID IS NOT NULL) THEN
        NEW.EQUALUSERID = USERID_NORMAL(NEW.EQUALUSERID);
    IF (INSERTING OR NEW.USERID IS DISTINCT FROM OLD.USERID) THEN
    BEGIN
        twin = NULL;
        SELECT FIRST 1 USERID FROM RV_USR
         WHERE USERID_NORMAL(USERID) = NEW.USERID AND (INSERTING OR USERID <> OLD.USERID)
          INTO :twin;
        IF (twin IS NOT NULL) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户编号 ' || NEW.USERID
                || ' 已经存在,用户编号不分大小写和前后空格!';
    END
END^

/* A user level is what the rights procedures trust most (level 99 holds every right), and a user's row
   is his login: whoever wrote another's password, counters, status, level or equivalent would log in as
   him or lock him out. So whoever may maintain users changes or deletes only users whose level is at
   most his own (himself included), gives no level above his own, never raises his own, and makes nobody
   the equivalent of a user above his own level (the equivalent's rights become the user's), himself
   least of all. SUPERVISOR holds the supervisor-only tools and the last word on everything: he alone
   changes his row, and no one, the owner included, deletes, renames, cancels or lowers it. The names
   SUPERVISOR and ADMIN are given only by the super users (level 99) and only to a user of level 99, so
   that no one takes on what a name is thought to mean. The owner (the scripts, isql, the server's own attachment that stamps every
   login, SUPERVISOR's included, and stores a user's own new password) passes but for SUPERVISOR's
   stay. */
CREATE OR ALTER TRIGGER RV_USR_BIUD_LEVEL FOR RV_USR
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1
AS
DECLARE VARIABLE userid VARCHAR(10);
DECLARE VARIABLE lvl SMALLINT;
DECLARE VARIABLE owner CHAR(1);
DECLARE VARIABLE oldid VARCHAR(10);
DECLARE VARIABLE newid VARCHAR(10);
DECLARE VARIABLE equal VARCHAR(10);
DECLARE VARIABLE equallvl SMALLINT;
BEGIN
    oldid = IIF(INSERTING, '', UPPER(TRIM(OLD.USERID)));
    newid = IIF(DELETING, '', UPPER(TRIM(NEW.USERID)));
    IF (oldid = 'SUPERVISOR') THEN
    BEGIN
        IF (DELETING) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户 SUPERVISOR 不能删除!';
        IF (newid <> 'SUPERVISOR' OR COALESCE(NEW.LEVELNO, 0) < COALESCE(OLD.LEVELNO, 0)
            OR (COALESCE(NEW.STATUS, 'O') = 'X' AND COALESCE(OLD.STATUS, 'O') <> 'X')) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户 SUPERVISOR 不能改名、停用或降低级别!';
    END
    /* an equivalent following its user's rename or delete */
    IF (UPDATING AND NEW.USERID = OLD.USERID AND POSTING_MARKED('USER_ROWS', OLD.EQUALUSERID)) THEN
        EXIT;
    SELECT OUSERID, OLEVELNO, OWNER FROM SP_SESSION_USER INTO :userid, :lvl, :owner;
    IF (owner = 'Y' OR COALESCE(userid, '') = '') THEN
        EXIT;
    IF (oldid = 'SUPERVISOR' AND userid <> 'SUPERVISOR') THEN
        EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能修改用户 SUPERVISOR,只有 SUPERVISOR 自己才能修改!';
    IF (NOT INSERTING AND oldid <> userid AND COALESCE(OLD.LEVELNO, 0) > lvl) THEN
        EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能' || IIF(DELETING, '删除', '修改')
            || '级别高于自己级别 ' || lvl || ' 的用户 ' || oldid || '!';
    IF (DELETING) THEN
        EXIT;
    IF (newid IN ('SUPERVISOR', 'ADMIN') AND newid <> oldid
        AND (lvl < 99 OR COALESCE(NEW.LEVELNO, 0) < 99)) THEN
        EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能使用用户编号 ' || newid
            || ',只有级别 99 的用户才能使用!';
    IF (UPDATING AND oldid = userid) THEN
    BEGIN
        IF (COALESCE(NEW.LEVELNO, 0) > COALESCE(OLD.LEVELNO, 0)) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能提高自己的级别!';
        IF (UPPER(TRIM(COALESCE(NEW.EQUALUSERID, ''))) <> UPPER(TRIM(COALESCE(OLD.EQUALUSERID, '')))) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能更改自己的对等用户!';
    END
    IF ((INSERTING OR NEW.LEVELNO IS DISTINCT FROM OLD.LEVELNO) AND COALESCE(NEW.LEVELNO, 0) > lvl) THEN
        EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能给出高于自己级别 ' || lvl || ' 的级别!';
    equal = UPPER(TRIM(COALESCE(NEW.EQUALUSERID, '')));
    IF (equal <> '' AND (INSERTING OR equal <> UPPER(TRIM(COALESCE(OLD.EQUALUSERID, ''))))) THEN
    BEGIN
        equallvl = 0;
        SELECT COALESCE(LEVELNO, 0) FROM RV_USR WHERE USERID = :equal INTO :equallvl;
        IF (equallvl > lvl) THEN
            EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能把级别高于自己级别 ' || lvl || ' 的用户 '
                || equal || ' 设为对等用户!';
    END
END^

/* Rights are granted and withdrawn by the rights screen's users. A user's rights follow the user
   (USER_ROWS_FOLLOW) and a program's go with the program (the catalogue's delete), so whoever may
   delete users or programs may also delete the rights left behind. */
CREATE OR ALTER TRIGGER RV_SECU_BIUD_RIGHTS FOR RV_SECU
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE may CHAR(1);
DECLARE VARIABLE userid VARCHAR(10);
BEGIN
    IF (NOT INSERTING AND POSTING_MARKED('USER_ROWS', OLD.USERID)) THEN
        EXIT;
    IF (NOT DELETING) THEN
        NEW.USERID = USERID_NORMAL(NEW.USERID);
    SELECT OMAY, OUSERID FROM ADMIN_RIGHTS_GRANTER INTO :may, :userid;
    IF (may = 'Y') THEN
        EXIT;
    IF (DELETING) THEN
        EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('ZUSRMAS:4,ZPGMMAS:4', '删除用户授权');
    ELSE IF (COALESCE(userid, '') = '') THEN
        EXCEPTION E_NO_RIGHT '没有权限: 尚未登录,不能修改用户授权!';
    ELSE
        EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能修改用户授权,只有级别 99 的用户才能授权!';
END^

/* A user's own menu options are his to set; another user's only the user maintenance's. They follow
   their user (USER_ROWS_FOLLOW). */
/* @expand admin_guard
TABLE RV_MENUUSEROPTION
NEW ZUSRMAS:2,ZUSRMAS:7
EDIT ZUSRMAS:3
DELETE ZUSRMAS:4
WHAT 其他用户的菜单选项
PASS EXISTS (SELECT 1 FROM SP_SESSION_USER
                 WHERE OUSERID <> '' AND (DELETING OR USERID_NORMAL(NEW.USERID) = OUSERID)
                   AND (INSERTING OR USERID_NORMAL(OLD.USERID) = OUSERID))
        OR (NOT INSERTING AND POSTING_MARKED('USER_ROWS', OLD.USERID))
USES PROCEDURE SP_SESSION_USER
@end */

CREATE OR ALTER TRIGGER RV_MENUUSEROPTION_BIU_USERID FOR RV_MENUUSEROPTION
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
    NEW.USERID = USERID_NORMAL(NEW.USERID);
END^

/* @expand admin_guard
TABLE RV_MENUOPTION
NEW ZMENUSET:2,ZMENUSET:7
EDIT ZMENUSET:3
DELETE ZMENUSET:4
WHAT 菜单
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_PGM
NEW ZPGMMAS:2,ZPGMMAS:7
EDIT ZPGMMAS:3
DELETE ZPGMMAS:4
WHAT 模块目录
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_PARAMETER
NEW ZPGMMAS:9
EDIT ZPGMMAS:9
DELETE ZPGMMAS:9
WHAT 列表参数
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_DEFPARM
NEW ZPGMMAS:9
EDIT ZPGMMAS:9
DELETE ZPGMMAS:9
WHAT 列表参数
PASS
USES
@end */

/* The setup row is the setup wizard's. Its history log is also written by the history log program
   and its list parameter text by the parameter text program; any other column, the version number
   among them, only by the wizard's users. */
CREATE OR ALTER TRIGGER SETUP_BIUD_RIGHTS FOR SETUP
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (UPDATING) THEN
    BEGIN
        IF (NEW.SEQNO IS NOT DISTINCT FROM OLD.SEQNO AND NEW.COMPALIAS IS NOT DISTINCT FROM OLD.COMPALIAS
            AND NEW.PREFIX IS NOT DISTINCT FROM OLD.PREFIX AND NEW.CURRENCYID IS NOT DISTINCT FROM OLD.CURRENCYID
            AND NEW.DATEFORMAT IS NOT DISTINCT FROM OLD.DATEFORMAT
            AND NEW.LANGUAGEID IS NOT DISTINCT FROM OLD.LANGUAGEID
            AND NEW.PERIODMONTH IS NOT DISTINCT FROM OLD.PERIODMONTH
            AND NEW.CURRENTPLACCOUNT IS NOT DISTINCT FROM OLD.CURRENTPLACCOUNT
            AND NEW.RETAINEARNINGACCOUNT IS NOT DISTINCT FROM OLD.RETAINEARNINGACCOUNT
            AND NEW.TOPMARGIN IS NOT DISTINCT FROM OLD.TOPMARGIN AND NEW.TOPADJUST IS NOT DISTINCT FROM OLD.TOPADJUST
            AND NEW.PRINTCONAME IS NOT DISTINCT FROM OLD.PRINTCONAME
            AND NEW.KEEPJOBDAY IS NOT DISTINCT FROM OLD.KEEPJOBDAY AND NEW.REPORTSEQ IS NOT DISTINCT FROM OLD.REPORTSEQ
            AND NEW.PRINTDOCOPTION IS NOT DISTINCT FROM OLD.PRINTDOCOPTION
            AND NEW.DBOPORT IS NOT DISTINCT FROM OLD.DBOPORT AND NEW.VERSIONNO IS NOT DISTINCT FROM OLD.VERSIONNO
            AND NEW.VERSIONNO_CREDITOR IS NOT DISTINCT FROM OLD.VERSIONNO_CREDITOR
            AND NEW.COMPAUTHORISEDSHARE IS NOT DISTINCT FROM OLD.COMPAUTHORISEDSHARE
            AND NEW.USERLEVELCONTROL IS NOT DISTINCT FROM OLD.USERLEVELCONTROL
            AND NEW.USERLOGINMAXTRY IS NOT DISTINCT FROM OLD.USERLOGINMAXTRY
            AND NEW.ACCOUNTRATECONTROL IS NOT DISTINCT FROM OLD.ACCOUNTRATECONTROL
            AND NEW.OTHERRATECONTROL IS NOT DISTINCT FROM OLD.OTHERRATECONTROL
            AND NEW.SHOWSECUREMENUONLY IS NOT DISTINCT FROM OLD.SHOWSECUREMENUONLY
            AND NEW.SMTPSERVER IS NOT DISTINCT FROM OLD.SMTPSERVER AND NEW.SMTPPORT IS NOT DISTINCT FROM OLD.SMTPPORT
            AND NEW.USERACCOUNT IS NOT DISTINCT FROM OLD.USERACCOUNT AND NEW.USERNAME IS NOT DISTINCT FROM OLD.USERNAME
            AND NEW.USEREMAILADDRESS IS NOT DISTINCT FROM OLD.USEREMAILADDRESS
            AND NEW.ARAGINGPERIOD1 IS NOT DISTINCT FROM OLD.ARAGINGPERIOD1
            AND NEW.ARAGINGPERIOD2 IS NOT DISTINCT FROM OLD.ARAGINGPERIOD2
            AND NEW.ARAGINGPERIOD3 IS NOT DISTINCT FROM OLD.ARAGINGPERIOD3
            AND NEW.ARAGINGPERIOD4 IS NOT DISTINCT FROM OLD.ARAGINGPERIOD4
            AND NEW.APAGINGPERIOD1 IS NOT DISTINCT FROM OLD.APAGINGPERIOD1
            AND NEW.APAGINGPERIOD2 IS NOT DISTINCT FROM OLD.APAGINGPERIOD2
            AND NEW.APAGINGPERIOD3 IS NOT DISTINCT FROM OLD.APAGINGPERIOD3
            AND NEW.APAGINGPERIOD4 IS NOT DISTINCT FROM OLD.APAGINGPERIOD4
            AND NEW.ACCOUNTUSERLEVELCONTROL IS NOT DISTINCT FROM OLD.ACCOUNTUSERLEVELCONTROL
            AND NEW.REPORTPATH IS NOT DISTINCT FROM OLD.REPORTPATH
            AND NEW.DUEDAY1 IS NOT DISTINCT FROM OLD.DUEDAY1 AND NEW.DUEDAY2 IS NOT DISTINCT FROM OLD.DUEDAY2
            AND NEW.DUEDAY3 IS NOT DISTINCT FROM OLD.DUEDAY3 AND NEW.DUEDAY4 IS NOT DISTINCT FROM OLD.DUEDAY4
            AND NEW.DUEDAY5 IS NOT DISTINCT FROM OLD.DUEDAY5
            AND NEW.INVOTYPEID IS NOT DISTINCT FROM OLD.INVOTYPEID
            AND NEW.OUTVOTYPEID IS NOT DISTINCT FROM OLD.OUTVOTYPEID
            AND NEW.TIVOTYPEID IS NOT DISTINCT FROM OLD.TIVOTYPEID
            AND NEW.TOVOTYPEID IS NOT DISTINCT FROM OLD.TOVOTYPEID
            AND NEW.CLIENTMONEYACCOUNT IS NOT DISTINCT FROM OLD.CLIENTMONEYACCOUNT
            AND NEW.LETTERTYPE1 IS NOT DISTINCT FROM OLD.LETTERTYPE1
            AND NEW.LETTERTYPE2 IS NOT DISTINCT FROM OLD.LETTERTYPE2
            AND NEW.LETTERTYPE3 IS NOT DISTINCT FROM OLD.LETTERTYPE3
            AND NEW.LETTERTYPE4 IS NOT DISTINCT FROM OLD.LETTERTYPE4
            AND NEW.LETTERTYPE5 IS NOT DISTINCT FROM OLD.LETTERTYPE5) THEN
        BEGIN
            IF (NEW.HISTORYLOG IS DISTINCT FROM OLD.HISTORYLOG) THEN
                EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('SETPARM:1,ZHISTLOG', '修改系统历史记录');
            IF (NEW.PGMPARAMETER IS DISTINCT FROM OLD.PGMPARAMETER) THEN
                EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('SETPARM:1,ZPGMPARM:3', '修改模块参数');
            EXIT;
        END
    END
    EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('SETPARM:1', '修改系统参数');
END^

/* @expand admin_guard
TABLE RV_RCO
NEW ZCOMPMAS:3
EDIT ZCOMPMAS:3
DELETE ZCOMPMAS:4
WHAT 公司资料
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_CUR
NEW ZCURMAS:2,ZCURMAS:7
EDIT ZCURMAS:3
DELETE ZCURMAS:4
WHAT 货币
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_RATE
NEW ZCURMAS:9
EDIT ZCURMAS:9
DELETE ZCURMAS:9
WHAT 汇率
PASS
USES
@end */

/* @expand admin_guard
TABLE RV_DOC
NEW ZDOCDTL:2
EDIT ZDOCDTL:3
DELETE ZDOCDTL:4
WHAT 文档类型
PASS
USES
@end */

/* A clerk's save draws its document number through SP_GETNEWDOCNO, which advances the counter under
   a mark of the counter's key (COUNTER_DRAW); any other write of a counter is the counter screen's. */
/* @expand admin_guard
TABLE RV_SEQ
NEW ZSEQDTL:2
EDIT ZSEQDTL:3
DELETE ZSEQDTL:4
WHAT 文档序号
PASS NOT DELETING
        AND POSTING_MARKED('COUNTER_DRAW',
                           COALESCE(NEW.TYPEID, '') || '|' || COALESCE(NEW.PREFIXID, '') || '|'
                           || COALESCE(NEW.YEARNO, 0) || '|' || COALESCE(NEW.MONTHNO, 0) || '|'
                           || COALESCE(NEW.DAYNO, 0))
USES FUNCTION POSTING_MARKED
@end */

/* @expand admin_guard
TABLE RV_PERIOD
NEW ZPERDDTL:2,ZPERDDTL:9,ZPERDCTL
EDIT ZPERDDTL:3,ZPERDDTL:10,PERDEND
DELETE ZPERDDTL:9,ZPERDCTL
WHAT 会计期间及月份锁定
PASS
USES
@end */

/* Anyone who may open the support log files an issue and follows it up; removing one takes the
   log's delete right. */
CREATE OR ALTER TRIGGER RV_SYSLOG_BD_RIGHTS FOR RV_SYSLOG
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('ZSYSLOG:4', '删除系统支持日志');
END^

/* A message is sent in the sender's own name, unread and without an action: what was written, the
   text and to whom, is its sender's; whether it was read and what was done about it are its receiver's
   alone, the receiver as stored, not as the statement would have him. The sender changes text and
   receiver while the message is unread, and a new receiver finds it unread and without an action, so
   that nobody puts words in a receiver's mouth by naming himself receiver for a while. Neither changes
   its key, date or sender; either stamps a first update the row did not have yet, and either may delete
   it. Nobody else touches it, whatever his level. Its ids are kept in their normal form, and it follows
   its sender and receiver (USER_ROWS_FOLLOW). */
CREATE OR ALTER TRIGGER RV_USERMSG_BIUD_RIGHTS FOR RV_USERMSG
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE userid VARCHAR(10);
DECLARE VARIABLE owner CHAR(1);
DECLARE VARIABLE sender SMALLINT;
DECLARE VARIABLE receiver SMALLINT;
DECLARE VARIABLE moved SMALLINT;
BEGIN
    IF (NOT INSERTING AND (POSTING_MARKED('USER_ROWS', OLD.SENDFROMUSERID)
                           OR POSTING_MARKED('USER_ROWS', OLD.SENDTOUSERID))) THEN
        EXIT;
    IF (NOT DELETING) THEN
    BEGIN
        NEW.SENDFROMUSERID = USERID_NORMAL(NEW.SENDFROMUSERID);
        NEW.SENDTOUSERID = USERID_NORMAL(NEW.SENDTOUSERID);
        IF (INSERTING AND NEW.STATUS IS NULL) THEN
            NEW.STATUS = 'U';
    END
    moved = IIF(UPDATING AND NEW.SENDTOUSERID IS DISTINCT FROM USERID_NORMAL(OLD.SENDTOUSERID), 1, 0);
    SELECT OUSERID, OWNER FROM SP_SESSION_USER INTO :userid, :owner;
    IF (owner <> 'Y') THEN
    BEGIN
        IF (COALESCE(userid, '') = '') THEN
            EXCEPTION E_NO_RIGHT '没有权限: 尚未登录,不能发送或修改信息!';
        IF (INSERTING) THEN
        BEGIN
            IF (NEW.SENDFROMUSERID <> userid) THEN
                EXCEPTION E_NO_RIGHT '没有权限: 只能以自己的名义发送信息,不能以 '
                    || NEW.SENDFROMUSERID || ' 的名义发送!';
            IF (NEW.STATUS <> 'U' OR COALESCE(NEW.USERACTION, '') <> '') THEN
                EXCEPTION E_NO_RIGHT '没有权限: 新信息只能是未读的,处理情况由收件人填写!';
        END
        ELSE
        BEGIN
            sender = IIF(USERID_NORMAL(OLD.SENDFROMUSERID) = userid, 1, 0);
            receiver = IIF(USERID_NORMAL(OLD.SENDTOUSERID) = userid, 1, 0);
            IF (sender = 0 AND receiver = 0) THEN
                EXCEPTION E_NO_RIGHT '没有权限: 用户 ' || userid || ' 不能修改其他用户之间的信息!';
            IF (UPDATING) THEN
            BEGIN
                IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO OR NEW.SENDDATE IS DISTINCT FROM OLD.SENDDATE
                    OR NEW.SENDFROMUSERID IS DISTINCT FROM USERID_NORMAL(OLD.SENDFROMUSERID)
                    OR (NEW.FIRSTUPDATE IS DISTINCT FROM OLD.FIRSTUPDATE AND OLD.FIRSTUPDATE IS NOT NULL)
                    OR (NEW.FIRSTSTAFF IS DISTINCT FROM OLD.FIRSTSTAFF AND COALESCE(OLD.FIRSTSTAFF, '') <> ''))
                    THEN
                    EXCEPTION E_NO_RIGHT '没有权限: 信息的编号、发送时间和发送人不能更改!';
                IF (receiver = 0
                    AND (NEW.STATUS IS DISTINCT FROM OLD.STATUS
                         OR NEW.USERACTION IS DISTINCT FROM OLD.USERACTION)) THEN
                    EXCEPTION E_NO_RIGHT '没有权限: 只有收件人才能标记信息已读并填写处理情况!';
                IF (NEW.MSG IS DISTINCT FROM OLD.MSG OR moved = 1) THEN
                BEGIN
                    IF (sender = 0) THEN
                        EXCEPTION E_NO_RIGHT '没有权限: 收件人只能标记信息已读并填写处理情况!';
                    IF (UPPER(TRIM(COALESCE(OLD.STATUS, 'U'))) <> 'U') THEN
                        EXCEPTION E_NO_RIGHT '没有权限: 收件人已读的信息不能再修改!';
                END
            END
        END
    END
    IF (moved = 1) THEN
    BEGIN
        NEW.STATUS = 'U';
        NEW.USERACTION = NULL;
    END
END^

SET TERM ; ^

GRANT EXECUTE ON PROCEDURE SP_SESSION_MAY TO PROCEDURE ADMIN_RIGHT_REQUIRE;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO PROCEDURE ADMIN_RIGHT_REQUIRE;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO PROCEDURE ADMIN_RIGHTS_GRANTER;
GRANT SELECT ON RV_PGM TO PROCEDURE ADMIN_RIGHT_REQUIRE;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO TRIGGER RV_USR_BIUD_LEVEL;
GRANT EXECUTE ON PROCEDURE ADMIN_RIGHTS_GRANTER TO TRIGGER RV_SECU_BIUD_RIGHTS;
GRANT EXECUTE ON PROCEDURE ADMIN_RIGHT_REQUIRE TO TRIGGER RV_SECU_BIUD_RIGHTS;
GRANT EXECUTE ON PROCEDURE ADMIN_RIGHT_REQUIRE TO TRIGGER SETUP_BIUD_RIGHTS;
GRANT EXECUTE ON PROCEDURE ADMIN_RIGHT_REQUIRE TO TRIGGER RV_SYSLOG_BD_RIGHTS;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO TRIGGER RV_USERMSG_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO TRIGGER RV_USERMSG_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION POSTING_MARKED TO TRIGGER RV_USERMSG_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO TRIGGER RV_USR_BIU_USERID;
GRANT SELECT ON RV_USR TO TRIGGER RV_USR_BIU_USERID;
GRANT EXECUTE ON FUNCTION POSTING_MARKED TO TRIGGER RV_USR_BIUD_LEVEL;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO TRIGGER RV_SECU_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION POSTING_MARKED TO TRIGGER RV_SECU_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO TRIGGER RV_MENUUSEROPTION_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION POSTING_MARKED TO TRIGGER RV_MENUUSEROPTION_BIUD_RIGHTS;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO TRIGGER RV_MENUUSEROPTION_BIU_USERID;

/* A message is unread or read: the codes its screen shows. */
ALTER TABLE RV_USERMSG ADD CONSTRAINT CK_RV_USERMSG_STATUS CHECK (STATUS IN ('U', 'R'));

/* The refusals reach the workstation as the exception's text. */
GRANT USAGE ON EXCEPTION E_NO_RIGHT TO WOLAN;
