/* The password hashes, out of the workstations' reach. RV_USR is read by the user screens and by any
   keyed connection; the engine has no right per column, so the hash lives in a table of its own that
   only the owner (the server's own attachment, which checks the logins) may read or write. What a
   screen or a script writes into RV_USR.USERPASSWORD is moved here by the trigger below, and the
   column itself always stays empty: the user screens and the demo scripts write it as before. */
CREATE TABLE RV_USRPWD (
    USERID       VARCHAR(10) NOT NULL,
    USERPASSWORD VARCHAR(128),
    CONSTRAINT PK_RV_USRPWD PRIMARY KEY (USERID)
);

/* Hashes written before this script. */
INSERT INTO RV_USRPWD (USERID, USERPASSWORD)
SELECT USERID, USERPASSWORD FROM RV_USR WHERE COALESCE(USERPASSWORD, '') <> '';
UPDATE RV_USR SET USERPASSWORD = '' WHERE COALESCE(USERPASSWORD, '') <> '';

SET TERM ^ ;

/* A hash written into RV_USR goes to RV_USRPWD; an empty one leaves the stored hash as it is (the user
   screen writes nothing when no new password was typed). A renamed user keeps his hash; a hash left
   under an id while no user had it goes when a user takes the id, who logs in only with a password of
   his own. It runs after the guards of the row (179_admin_rights.sql), so a hash reaches RV_USRPWD only
   when its writer may change that user. */
CREATE OR ALTER TRIGGER RV_USR_BIU_PASSWORD FOR RV_USR
ACTIVE BEFORE INSERT OR UPDATE POSITION 2
AS
BEGIN
    IF (INSERTING OR OLD.USERID <> NEW.USERID) THEN
        DELETE FROM RV_USRPWD WHERE USERID = NEW.USERID;
    IF (UPDATING AND OLD.USERID <> NEW.USERID) THEN
        UPDATE RV_USRPWD SET USERID = NEW.USERID WHERE USERID = OLD.USERID;
    IF (COALESCE(NEW.USERPASSWORD, '') <> '') THEN
        UPDATE OR INSERT INTO RV_USRPWD (USERID, USERPASSWORD) VALUES (NEW.USERID, NEW.USERPASSWORD)
        MATCHING (USERID);
    NEW.USERPASSWORD = '';
END^

/* A deleted user's hash goes with him: a user made again under the same id needs a password of his
   own. */
CREATE OR ALTER TRIGGER RV_USR_AD_PASSWORD FOR RV_USR
ACTIVE AFTER DELETE POSITION 1
AS
BEGIN
    DELETE FROM RV_USRPWD WHERE USERID = OLD.USERID;
END^

/* A new password ends the user's sessions, whoever stored it (his own change through the server, the
   user screen, any statement): those still open learn it at their next request. */
CREATE OR ALTER TRIGGER RV_USRPWD_AIU_SESSION FOR RV_USRPWD
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (INSERTING OR NEW.USERPASSWORD IS DISTINCT FROM OLD.USERPASSWORD) THEN
        EXECUTE PROCEDURE SP_USRSESSION_END(NEW.USERID);
END^

SET TERM ; ^

GRANT EXECUTE ON PROCEDURE SP_USRSESSION_END TO TRIGGER RV_USRPWD_AIU_SESSION;
GRANT SELECT, INSERT, UPDATE, DELETE ON RV_USRPWD TO TRIGGER RV_USR_BIU_PASSWORD;
GRANT SELECT, DELETE ON RV_USRPWD TO TRIGGER RV_USR_AD_PASSWORD;
