@Bulletin number, Q for the main menu:
BULLET.MNU  bulletins                  BULLET.MNU
1         15     0  Bulletin 1                   BULLET1.TXT
2         15     0  Bulletin 2                   BULLET2.TXT
Q         18     0  Main Menu                    MAIN.GO
G         14     0  Goodbye
