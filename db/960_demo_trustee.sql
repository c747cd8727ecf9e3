/* Demo rows of the trustee documents: job cases to pick on the MPF scheme lines and the vouchers (the
   last one closed, so that the pickers and the case check leave it out), letter receivers (one of them
   inactive, so that the scheme lines do not offer it), the pay-to list of the vouchers, and the
   administrator's rights on the three programs. */

INSERT INTO JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE, FIRSTUPDATE, FIRSTSTAFF,
                     LASTUPDATE, LASTSTAFF)
SELECT TRIM(k), TRIM(h), TRIM(c), TRIM(n), TRIM(s), CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'SUPERVISOR',
       CURRENT_TIMESTAMP, 'SUPERVISOR' FROM (
              SELECT 'JC0000000000001' k, 'HCB1201/2024' h, '12/2024' c, 'CHAN TAI MAN' n, 'O' s
                FROM RDB$DATABASE
    UNION ALL SELECT 'JC0000000000002', 'HCB1315/2024', '13/2024', 'WONG SIU MING', 'O' FROM RDB$DATABASE
    UNION ALL SELECT 'JC0000000000003', 'HCB0207/2025', '2/2025', 'LEE KA YAN', 'O' FROM RDB$DATABASE
    UNION ALL SELECT 'JC0000000000004', 'HCB0999/2023', '9/2023', 'HO WING KEI', 'X' FROM RDB$DATABASE
) cases;

INSERT INTO MPFBANK (BANKNAME, CHINESENAME, ADDRESS1, ADDRESS2, ADDRESS3, CONTACT, TEL, FAX, STATUS, REMARK,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT TRIM(b), TRIM(c), TRIM(a1), TRIM(a2), TRIM(a3), TRIM(p), TRIM(t), TRIM(f), TRIM(s), '',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR' FROM (
              SELECT 'HARBOUR TRUST MPF' b, '海港信托' c, '1 Harbour Road' a1, '20/F' a2, 'Wan Chai' a3,
                     'Ms Lam' p, '2800 1000' t, '2800 1001' f, 'O' s FROM RDB$DATABASE
    UNION ALL SELECT 'PEAK PROVIDENT SCHEME', '山顶公积金', '8 Garden Road', '12/F', 'Central', 'Mr Yip',
                     '2900 2000', '2900 2001', 'O' FROM RDB$DATABASE
    UNION ALL SELECT 'OLD CITY MPF', '旧城强积金', '3 Queen Street', '', 'Sheung Wan', 'Mr Cheung',
                     '2500 3000', '', 'X' FROM RDB$DATABASE
) banks;

INSERT INTO OTHERTRANTYPE (ISEQ, VID, VDESC, LASTSTAFF, LASTUPDATE)
SELECT i, TRIM(v), TRIM(d), 'SUPERVISOR', CURRENT_TIMESTAMP FROM (
              SELECT 1 i, 'CRD01' v, 'Creditor: Harbour Bank' d FROM RDB$DATABASE
    UNION ALL SELECT 2, 'CRD02', 'Creditor: Peak Finance' FROM RDB$DATABASE
    UNION ALL SELECT 3, 'CRD03', 'Creditor: Inland Revenue' FROM RDB$DATABASE
    UNION ALL SELECT 4, 'OR', 'Official Receiver' FROM RDB$DATABASE
) payto;

INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'ADMIN', TRIM(p), 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'N',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR' FROM (
              SELECT 'MPF' p FROM RDB$DATABASE
    UNION ALL SELECT 'OTHERTRAN' FROM RDB$DATABASE
    UNION ALL SELECT 'MPFBANK' FROM RDB$DATABASE
) programs;
