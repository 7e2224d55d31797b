@Sysop menu command, Q for the main menu:
SYSOP.MNU  sysop menu                  SYSOP.MNU
A         25    99  Activity Log of Node 1       AUDIT1.TXT
C         20    99  Create a Message Base
K         35    99  Log Off a Node
W         30    99  Who Is On Line
T         21    99  Show a Text File
Q         18     0  Main Menu                    MAIN.GO
