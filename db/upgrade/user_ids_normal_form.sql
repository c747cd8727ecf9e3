/* Brings the user ids of a database made before user ids had one form to that form: without the blanks
   around them, in capitals (USERID_NORMAL of db/templates/userid_normal.sql, which 176_admin_guards.sql
   makes too and this script reads from beside its folder and makes or replaces). Run by hand as the
   database's owner, with no program attached to the file:

       isql-fb -q -b -user SYSDBA -ch UTF8 -i db/upgrade/user_ids_normal_form.sql path/to/msvcr70.dll

   When two users' ids differ only in case or blanks, nothing is changed: the script stops with a message
   naming them, and an administrator renames or deletes all but one of each (as SYSDBA, with isql) before
   running it again. Otherwise each such user is renamed to the normal form of his id, with his password
   hash and session number, and every table that names users by id (rights, menu options, messages,
   report jobs, schedules, equivalent users) names them in that form; a right or menu option kept twice
   under one user by the old forms keeps the row stored in the normal form. Sessions bound to attachments
   are forgotten (the server binds them again). Running it again changes nothing. */

SET TERM ^ ;

CREATE OR ALTER EXCEPTION E_USER_ID_CLASH 'User ids differ only in case or blanks'^

INPUT '../templates/userid_normal.sql'^

EXECUTE BLOCK
AS
DECLARE VARIABLE normal VARCHAR(100);
DECLARE VARIABLE ids VARCHAR(1000);
DECLARE VARIABLE clashes VARCHAR(4000);
DECLARE VARIABLE oldid VARCHAR(10);
BEGIN
    clashes = '';
    FOR SELECT USERID_NORMAL(USERID), LIST('"' || USERID || '"', ', ') FROM RV_USR
         GROUP BY 1 HAVING COUNT(*) > 1
          INTO :normal, :ids
    DO
    BEGIN
        IF (clashes <> '') THEN
            clashes = clashes || '; ';
        clashes = clashes || normal || ': ' || ids;
    END
    IF (clashes <> '') THEN
        EXCEPTION E_USER_ID_CLASH 'These users'' ids differ only in case or blanks: ' || clashes
            || '. Rename or delete all but one of each, then run this script again; nothing was changed.';

    /* The users, one at a time (each rename may move other rows of RV_USR). */
    WHILE (EXISTS (SELECT 1 FROM RV_USR WHERE USERID <> USERID_NORMAL(USERID)
                                           OR CHAR_LENGTH(USERID) <> CHAR_LENGTH(USERID_NORMAL(USERID)))) DO
    BEGIN
        SELECT FIRST 1 USERID, USERID_NORMAL(USERID) FROM RV_USR
         WHERE USERID <> USERID_NORMAL(USERID) OR CHAR_LENGTH(USERID) <> CHAR_LENGTH(USERID_NORMAL(USERID))
          INTO :oldid, :normal;
        /* what was left under the new id while no user had it */
        DELETE FROM RV_USRPWD WHERE USERID = :normal;
        DELETE FROM RV_USRSESSION WHERE USERID = :normal;
        UPDATE RV_USR SET USERID = :normal WHERE USERID = :oldid;
        UPDATE RV_USRPWD SET USERID = :normal WHERE USERID = :oldid;
        DELETE FROM RV_USRSESSION WHERE USERID = :oldid;
        IF (NOT EXISTS (SELECT 1 FROM RV_USRSESSION WHERE USERID = :normal)) THEN
            INSERT INTO RV_USRSESSION (USERID, SESSIONNO) VALUES (:normal, NEXT VALUE FOR G_USRSESSION);
    END

    /* Every table that names users: the rows of one user under two forms keep the normal one's. */
    DELETE FROM RV_SECU s
     WHERE (s.USERID <> USERID_NORMAL(s.USERID) OR CHAR_LENGTH(s.USERID) <> CHAR_LENGTH(USERID_NORMAL(s.USERID)))
       AND EXISTS (SELECT 1 FROM RV_SECU t WHERE t.USERID = USERID_NORMAL(s.USERID) AND t.PROGRAMID = s.PROGRAMID
                                            AND CHAR_LENGTH(t.USERID) = CHAR_LENGTH(USERID_NORMAL(s.USERID)));
    UPDATE RV_SECU SET USERID = USERID_NORMAL(USERID)
     WHERE USERID <> USERID_NORMAL(USERID) OR CHAR_LENGTH(USERID) <> CHAR_LENGTH(USERID_NORMAL(USERID));
    DELETE FROM RV_MENUUSEROPTION s
     WHERE (s.USERID <> USERID_NORMAL(s.USERID) OR CHAR_LENGTH(s.USERID) <> CHAR_LENGTH(USERID_NORMAL(s.USERID)))
       AND EXISTS (SELECT 1 FROM RV_MENUUSEROPTION t
                    WHERE t.USERID = USERID_NORMAL(s.USERID) AND t.PROGRAMID = s.PROGRAMID
                      AND CHAR_LENGTH(t.USERID) = CHAR_LENGTH(USERID_NORMAL(s.USERID)));
    UPDATE RV_MENUUSEROPTION SET USERID = USERID_NORMAL(USERID)
     WHERE USERID <> USERID_NORMAL(USERID) OR CHAR_LENGTH(USERID) <> CHAR_LENGTH(USERID_NORMAL(USERID));
    UPDATE RV_USR SET EQUALUSERID = USERID_NORMAL(EQUALUSERID)
     WHERE EQUALUSERID <> USERID_NORMAL(EQUALUSERID)
        OR CHAR_LENGTH(EQUALUSERID) <> CHAR_LENGTH(USERID_NORMAL(EQUALUSERID));
    UPDATE RV_USERMSG SET SENDFROMUSERID = USERID_NORMAL(SENDFROMUSERID)
     WHERE SENDFROMUSERID <> USERID_NORMAL(SENDFROMUSERID)
        OR CHAR_LENGTH(SENDFROMUSERID) <> CHAR_LENGTH(USERID_NORMAL(SENDFROMUSERID));
    UPDATE RV_USERMSG SET SENDTOUSERID = USERID_NORMAL(SENDTOUSERID)
     WHERE SENDTOUSERID <> USERID_NORMAL(SENDTOUSERID)
        OR CHAR_LENGTH(SENDTOUSERID) <> CHAR_LENGTH(USERID_NORMAL(SENDTOUSERID));
    UPDATE RV_RPTJOB SET OWNER = USERID_NORMAL(OWNER)
     WHERE OWNER <> USERID_NORMAL(OWNER) OR CHAR_LENGTH(OWNER) <> CHAR_LENGTH(USERID_NORMAL(OWNER));
    UPDATE RV_SCHH SET OWNERID = USERID_NORMAL(OWNERID)
     WHERE OWNERID <> USERID_NORMAL(OWNERID) OR CHAR_LENGTH(OWNERID) <> CHAR_LENGTH(USERID_NORMAL(OWNERID));
    DELETE FROM RV_SESSION_BOUND;
END^

SET TERM ; ^

COMMIT;
