/* Demo rows of the framework tables: the sample company and the two special users. The settings row,
   numbering, catalogue and menu every database gets are in the 5xx scripts. */

/* The sample company's alias, shown in the captions. */
UPDATE SETUP SET COMPALIAS = '沃岚演示' WHERE SEQNO = 1;

INSERT INTO RV_RCO (NAME, NAMELINE2, OWNBY, ADDRESS1, ADDRESS2, PHONE, FAX, EMAIL, REMARKS, LASTUPDATE,
                    LASTSTAFF)
VALUES ('沃岚演示贸易有限公司', '沃岚企业管理系统单机版', '沃岚软件', '演示市工业园区一路 8 号',
        '邮编 100000', '010-88880000', '010-88880001', 'info@wolan.example',
        '演示数据，可以随意修改。', CURRENT_TIMESTAMP, 'SUPERVISOR');

/* The two special users. USERPASSWORD holds a libsodium password hash (crypto_pwhash_str) of the
   demo password, which is the user id itself in capitals: SUPERVISOR / ADMIN. Both are super users
   (level 99) so that the demo opens every program before any rights are granted. */
INSERT INTO RV_USR (USERID, NAME, SECTION, LEVELNO, USERPASSWORD, EQUALUSERID, LOADALLRECORDOVERRIDE,
                    AUTODISPLAYOVERRIDE, AUTOCALCULATEOVERRIDE, USERTYPENO, FAILLOGINCOUNT,
                    SUCCESSLOGINCOUNT, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF,
                    SHOWWHWARNING)
VALUES ('SUPERVISOR', '系统主管', '系统管理', 99,
        '$argon2id$v=19$m=65536,t=2,p=1$Z+UgaS7pUUK7NCb4MONi4g$f5h+FwAJ52VfK5ElGE/Vt3S6BWSN2msWtO1Rz5UhywM',
        NULL, 'Y', 'Y', 'Y', '0', 0, 0, 'O', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP,
        'SUPERVISOR', 'N');
INSERT INTO RV_USR (USERID, NAME, SECTION, LEVELNO, USERPASSWORD, EQUALUSERID, LOADALLRECORDOVERRIDE,
                    AUTODISPLAYOVERRIDE, AUTOCALCULATEOVERRIDE, USERTYPENO, FAILLOGINCOUNT,
                    SUCCESSLOGINCOUNT, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF,
                    SHOWWHWARNING)
VALUES ('ADMIN', '管理员', '系统管理', 99,
        '$argon2id$v=19$m=65536,t=2,p=1$7qkvsTsn4TfUYHSmrTA5mQ$QbVtYAv3Gj0eF1q4SU8ZlSisO2W+svuUM1MAic1jIxY',
        NULL, 'Y', 'Y', 'Y', '0', 0, 0, 'O', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP,
        'SUPERVISOR', 'N');

