/* Shared settings of every script: nothing but comments and the generators every subsystem uses. */
CREATE SEQUENCE GENNO;
CREATE SEQUENCE ITEMNO;
CREATE SEQUENCE NO8;
CREATE SEQUENCE NO1;
