/* The program types of a database made before the catalogue took the four types the catalogue screen's
   Type list offers. Each old code becomes the type of the same programs:
     M (master files kept on register screens)        -> A
     P (documents and the screens that enter them)    -> T
     R (reports run in the report centre)             -> I
     S (system and administration programs)           -> S, unchanged
   A type that is none of these (one an administrator typed) is kept. Running the script again changes
   nothing. Run it once, as the database's owner, while the program is closed:
     isql-fb -q -user SYSDBA -i db/upgrade/program_types.sql data/msvcr70.dll */

UPDATE RV_PGM SET TYPEID = 'A' WHERE TYPEID = 'M';
UPDATE RV_PGM SET TYPEID = 'T' WHERE TYPEID = 'P';
UPDATE RV_PGM SET TYPEID = 'I' WHERE TYPEID = 'R';
COMMIT;
