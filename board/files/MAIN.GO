MAIN.MNU  main menu                    MAINX.MNU
R         11     0  Read Messages
E         10    10  Enter a Message
S         24     0  Scan for New Mail            MAILSCAN
M         12     0  Message Bases
F          5     0  File Lists
L         33     0  Locate a File
D          3    10  Download a File
U          4    10  Upload a File
QWK       40    10  Get Offline Mail (QWK)
REP       41    10  Send Offline Replies (REP)
OFF       42    10  Offline Mail Choices
I          2     0  Your Information
T         17     0  Terminal Type
X          9     0  Short/Full Menus
B         18     0  Bulletins                    BULLETIN.GO
W         30     0  Who Is On Line
N         34    10  Send a Node Message
P         13     0  Page the Sysop
Q         24     0  Questionnaire                SURVEY
O         16     0  Hello Door                   DOORS\HELLO.BAT
H         22     0  Help
G         14     0  Goodbye
BYE       14     0  Goodbye
!         18    99  Sysop Menu                   SYSOP.GO
