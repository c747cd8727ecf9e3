/* Who is logged in on an attachment. Every workstation holds the connection key, so the key proves a
   workstation, not a user: the server checks the login and then tells the database, for each of its
   attachments, whose requests it runs. The administration guards ask SP_SESSION_USER and
   SP_SESSION_MAY. Only the database's owner (the server's own attachment) writes who an attachment runs
   for: nothing a workstation sends through the program's database user can name another user, and no
   secret lies in the file that a copy of it could give away. */

/* The login an attachment runs for, written by the server's owner attachment before a request of
   another user runs there. SESSIONNO is the user's session number at his login (RV_USRSESSION).
   Rows of attachments that have closed are removed by the server; an attachment id is not given twice
   while the database lives. */
CREATE TABLE RV_SESSION_BOUND (
    ATTACHMENTID BIGINT NOT NULL,
    USERID       VARCHAR(10),
    SESSIONNO    BIGINT,
    CONSTRAINT PK_RV_SESSION_BOUND PRIMARY KEY (ATTACHMENTID)
);

/* Each user's session number: a login holds the number it found, and whatever ends the user's
   sessions (his cancellation, a new password, another user id) draws a new one, so the server sees the
   end at the session's next request whatever statement made the change. A deleted user has no row.
   The numbers only grow (one sequence draws them). */
CREATE SEQUENCE G_USRSESSION;
CREATE TABLE RV_USRSESSION (
    USERID    VARCHAR(10) NOT NULL,
    SESSIONNO BIGINT NOT NULL,
    CONSTRAINT PK_RV_USRSESSION PRIMARY KEY (USERID)
);
INSERT INTO RV_USRSESSION (USERID, SESSIONNO) SELECT USERID, NEXT VALUE FOR G_USRSESSION FROM RV_USR;

SET TERM ^ ;

/* Binds attachment IATTACHMENTID to the login of IUSERID (taken in its normal form, USERID_NORMAL)
   with session number ISESSIONNO (null: the user's number now); an empty user binds it to nobody. Only
   the owner may run it. */
CREATE OR ALTER PROCEDURE SP_SESSION_BIND (IATTACHMENTID BIGINT, IUSERID VARCHAR(10), ISESSIONNO BIGINT)
AS
DECLARE VARIABLE userid VARCHAR(10);
BEGIN
    userid = USERID_NORMAL(IUSERID);
    IF (userid = '') THEN
        DELETE FROM RV_SESSION_BOUND WHERE ATTACHMENTID = :IATTACHMENTID;
    ELSE
        UPDATE OR INSERT INTO RV_SESSION_BOUND (ATTACHMENTID, USERID, SESSIONNO)
        VALUES (:IATTACHMENTID, :userid,
                COALESCE(:ISESSIONNO, (SELECT SESSIONNO FROM RV_USRSESSION WHERE USERID = :userid)))
        MATCHING (ATTACHMENTID);
END^

/* A new session number for the user: his sessions end. */
CREATE OR ALTER PROCEDURE SP_USRSESSION_END (IUSERID VARCHAR(10))
AS
BEGIN
    UPDATE OR INSERT INTO RV_USRSESSION (USERID, SESSIONNO) VALUES (:IUSERID, NEXT VALUE FOR G_USRSESSION)
    MATCHING (USERID);
END^

/* Every change of a number is told to the server, which keeps the numbers in memory rather than reading
   them before each request. The event is delivered once the change is committed. */
CREATE OR ALTER TRIGGER RV_USRSESSION_AIUD_EVENT FOR RV_USRSESSION
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    POST_EVENT 'RV_USRSESSION_CHANGED';
END^

CREATE OR ALTER TRIGGER RV_USR_AI_SESSION FOR RV_USR
ACTIVE AFTER INSERT POSITION 5
AS
BEGIN
    EXECUTE PROCEDURE SP_USRSESSION_END(NEW.USERID);
END^

/* Cancelled or renamed: the user's sessions end (a renamed user's old id has none left). */
CREATE OR ALTER TRIGGER RV_USR_AU_SESSION FOR RV_USR
ACTIVE AFTER UPDATE POSITION 5
AS
BEGIN
    IF (OLD.USERID <> NEW.USERID) THEN
    BEGIN
        DELETE FROM RV_USRSESSION WHERE USERID = OLD.USERID;
        EXECUTE PROCEDURE SP_USRSESSION_END(NEW.USERID);
    END
    ELSE IF (COALESCE(NEW.STATUS, '') = 'X' AND COALESCE(OLD.STATUS, '') <> 'X') THEN
        EXECUTE PROCEDURE SP_USRSESSION_END(NEW.USERID);
END^

CREATE OR ALTER TRIGGER RV_USR_AD_SESSION FOR RV_USR
ACTIVE AFTER DELETE POSITION 5
AS
BEGIN
    DELETE FROM RV_USRSESSION WHERE USERID = OLD.USERID;
END^

/* The user bound to this attachment and his level: empty and 0 when nobody has logged in, or when the
   login bound has since ended: the user deleted or cancelled, or his session number moved on (a new
   password, a rename, a user made anew under the id), from the moment the new number is drawn, so that
   no binding outlives the login it was made for. The database's owner (the scripts, the server's own
   attachment, isql) is not a workstation and answers OWNER = 'Y'. */
CREATE OR ALTER PROCEDURE SP_SESSION_USER
RETURNS (OUSERID VARCHAR(10), OLEVELNO SMALLINT, OWNER CHAR(1))
AS
BEGIN
    OUSERID = '';
    OLEVELNO = 0;
    OWNER = IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN', 'Y', 'N');
    SELECT FIRST 1 u.USERID, COALESCE(u.LEVELNO, 0)
      FROM RV_SESSION_BOUND b
      JOIN RV_USR u ON u.USERID = b.USERID
      JOIN RV_USRSESSION s ON s.USERID = u.USERID AND s.SESSIONNO = b.SESSIONNO
     WHERE b.ATTACHMENTID = CURRENT_CONNECTION AND COALESCE(u.STATUS, 'O') <> 'X'
      INTO :OUSERID, :OLEVELNO;
    SUSPEND;
END^

/* 'Y' when the attachment may do the work of program IPROGRAMID: the owner always; a logged-in user
   who holds a right of the program (IFUNCTIONNO 0: any of its twelve, 1 to 12: that one), the super
   users (SUPERVISOR, level 99) every program; nobody else. */
CREATE OR ALTER PROCEDURE SP_SESSION_MAY (IPROGRAMID VARCHAR(30), IFUNCTIONNO SMALLINT)
RETURNS (OMAY CHAR(1))
AS
DECLARE VARIABLE userid VARCHAR(10);
DECLARE VARIABLE lvl SMALLINT;
DECLARE VARIABLE owner CHAR(1);
DECLARE VARIABLE rights VARCHAR(12);
BEGIN
    OMAY = 'N';
    SELECT OUSERID, OLEVELNO, OWNER FROM SP_SESSION_USER INTO :userid, :lvl, :owner;
    IF (owner = 'Y') THEN
        OMAY = 'Y';
    ELSE IF (userid <> '') THEN
    BEGIN
        IF (userid = 'SUPERVISOR' OR lvl >= 99) THEN
            OMAY = 'Y';
        ELSE
        BEGIN
            SELECT OFUNCTIONAUTH FROM SP_ZGETUSERSECUREDFUNCTION(:userid, '', :IPROGRAMID, '') INTO :rights;
            IF (COALESCE(IFUNCTIONNO, 0) BETWEEN 1 AND 12) THEN
                OMAY = IIF(SUBSTRING(COALESCE(rights, '') FROM IFUNCTIONNO FOR 1) = 'Y', 'Y', 'N');
            ELSE
                OMAY = IIF(POSITION('Y' IN COALESCE(rights, '')) > 0, 'Y', 'N');
        END
    END
    SUSPEND;
END^

SET TERM ; ^

GRANT SELECT, INSERT, UPDATE, DELETE ON RV_SESSION_BOUND TO PROCEDURE SP_SESSION_BIND;
GRANT SELECT ON RV_USRSESSION TO PROCEDURE SP_SESSION_BIND;
GRANT SELECT, INSERT, UPDATE ON RV_USRSESSION TO PROCEDURE SP_USRSESSION_END;
GRANT USAGE ON SEQUENCE G_USRSESSION TO PROCEDURE SP_USRSESSION_END;
GRANT EXECUTE ON PROCEDURE SP_USRSESSION_END TO TRIGGER RV_USR_AI_SESSION;
GRANT EXECUTE ON PROCEDURE SP_USRSESSION_END TO TRIGGER RV_USR_AU_SESSION;
GRANT SELECT, DELETE ON RV_USRSESSION TO TRIGGER RV_USR_AU_SESSION;
GRANT SELECT, DELETE ON RV_USRSESSION TO TRIGGER RV_USR_AD_SESSION;
GRANT SELECT ON RV_SESSION_BOUND TO PROCEDURE SP_SESSION_USER;
GRANT SELECT ON RV_USR TO PROCEDURE SP_SESSION_USER;
GRANT SELECT ON RV_USRSESSION TO PROCEDURE SP_SESSION_USER;
GRANT EXECUTE ON FUNCTION USERID_NORMAL TO PROCEDURE SP_SESSION_BIND;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO PROCEDURE SP_SESSION_MAY;
GRANT EXECUTE ON PROCEDURE SP_ZGETUSERSECUREDFUNCTION TO PROCEDURE SP_SESSION_MAY;

/* The server reads a user's session number when a token joins, and before a request when the number it
   keeps in memory differs from the login's. */
GRANT SELECT ON RV_USRSESSION TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SESSION_MAY TO WOLAN;
