// The prompt numbers the node asks for, in one place: each is the number of a line of
// the sysop's prompt file (see LoadPrompts). The wording belongs to the sysop; a name
// says what the program uses the prompt for.
#pragma once

namespace zun {

// The terminal: text files and their pages, the sysop's log-off keys
constexpr int kPausePrompt = 1;
constexpr int kMorePrompt = 2;
constexpr int kMoreHelpPrompt = 3;
constexpr int kSysopLogoffPrompt = 90;
constexpr int kSysopLockoutPrompt = 91;

// Login, registration and the caller's own changes
constexpr int kTimeExpiredPrompt = 4;
constexpr int kLoginNamePrompt = 15;
constexpr int kRegisterQuestionPrompt = 16;
constexpr int kNameNotFoundPrompt = 17;
constexpr int kRulesReadPrompt = 18;
constexpr int kAgreeFirstPrompt = 19;
constexpr int kAgreeSecondPrompt = 20;
constexpr int kDisagreedPrompt = 21;
constexpr int kPasswordPrompt = 22;
constexpr int kWrongPasswordPrompt = 23;
constexpr int kPasswordTriesPrompt = 24;
constexpr int kTerminalQuestionPrompt = 79;
constexpr int kTerminalChangedPrompt = 80;
constexpr int kGraphicsPrompt = 87;
constexpr int kLockedOutPrompt = 92;

// The menus and the command loop
constexpr int kActivityPrompt = 27;
constexpr int kMenuTimeLeftPrompt = 28;  // then the minutes left
constexpr int kMenuBasePrompt = 29;  // then the current base name
constexpr int kMenuPromptEnd = 30;
constexpr int kCommandLevelTooLowPrompt = 33;
constexpr int kCommandLevelTooLowHelpPrompt = 34;
constexpr int kUnknownCommandPrompt = 35;
constexpr int kHelpTopicPrompt = 66;
constexpr int kTextNamePrompt = 88;
constexpr int kTextShownPrompt = 141;

// File lists and transfers
constexpr int kDownloadWhichFilePrompt = 40;
constexpr int kDownloadNotFoundPrompt = 41;
constexpr int kDownloadNoTimePrompt = 42;
constexpr int kChooseProtocolPrompt = 43;
constexpr int kDownloadFinishedPrompt = 44;
constexpr int kUploadWhichFilePrompt = 45;
constexpr int kUploadExistsPrompt = 46;
constexpr int kUploadReceivedPrompt = 47;
constexpr int kUploadDescribePrompt = 48;
constexpr int kUploadWhichListPrompt = 49;
constexpr int kShowWhichListPrompt = 50;
constexpr int kListLevelTooLowPrompt = 51;
constexpr int kSearchForPrompt = 100;
constexpr int kWhichAreaPrompt = 101;
constexpr int kSearchNoAccessPrompt = 102;
constexpr int kNoSuchAreaPrompt = 103;
constexpr int kUploadFailedPrompt = 112;
constexpr int kTransferLabelPrompt = 136;  // the time's value is preceded by it too
constexpr int kTransferValuePrompt = 137;
constexpr int kDownloadAnnouncePrompt = 138;
constexpr int kTransferAnnounceEndPrompt = 139;
constexpr int kAreaHeaderPrompt = 145;
constexpr int kFoundLinePrompt = 146;
constexpr int kUploadAnnounceFilePrompt = 148;
constexpr int kUploadAnnounceMessagePrompt = 149;
constexpr int kUploadSourcePrompt = 150;

// Message bases: entering, reading, the header, node messages
constexpr int kEnterTitlePrompt = 53;
constexpr int kEnterDatePrompt = 54;
constexpr int kEnterTimePrompt = 55;
constexpr int kEnterToPrompt = 56;
constexpr int kUnknownAddresseePrompt = 57;
constexpr int kUnknownAddresseeTailPrompt = 58;
constexpr int kEnterAuthorPrompt = 59;
constexpr int kEnterSubjectPrompt = 60;
constexpr int kEnterPrivatePrompt = 61;
constexpr int kEditorTitlePrompt = 62;
constexpr int kEditorRulePrompt = 63;
constexpr int kLinesFullPrompt = 64;
constexpr int kEditorPrompt = 65;
constexpr int kRangePrompt = 67;  // then first-highest
constexpr int kReadPrompt = 68;
constexpr int kHeaderEditRefusedPrompt = 69;
constexpr int kWhichFieldsPrompt = 70;
constexpr int kHeaderChangedPrompt = 71;
constexpr int kChooseBasePrompt = 73;
constexpr int kNewBaseNumberPrompt = 81;
constexpr int kNewBaseNamePrompt = 82;
constexpr int kNewBaseUsersPrompt = 83;
constexpr int kBaseExistsPrompt = 84;
constexpr int kBaseOverwritePrompt = 85;
constexpr int kBaseCreatedPrompt = 86;
constexpr int kBaseRefusedPrompt = 89;
constexpr int kMailLookingPrompt = 93;
constexpr int kMailProgressPrompt = 94;
constexpr int kMailToYouPrompt = 95;
constexpr int kMailFromYouPrompt = 96;
constexpr int kMailCountPrompt = 97;
constexpr int kNodeNumberPrompt = 104;
constexpr int kNodeMessagePrompt = 105;
constexpr int kNodeMessageSentPrompt = 106;
constexpr int kNoMailPrompt = 107;
constexpr int kTitleColourPrompt = 108;
constexpr int kRuleColourPrompt = 109;
constexpr int kNumberColourPrompt = 110;
constexpr int kLineColourPrompt = 111;
constexpr int kFirstQuotePrompt = 113;
constexpr int kLastQuotePrompt = 114;
constexpr int kWhichLinePrompt = 115;
constexpr int kWhichLineTailPrompt = 116;
constexpr int kMarkHelpPrompt = 117;
constexpr int kLineShownPrompt = 118;
constexpr int kMarkPrompt = 119;
constexpr int kNewTextPrompt = 120;
constexpr int kNewTextTailPrompt = 121;
constexpr int kEditedPrompt = 122;
constexpr int kKillPrompt = 123;  // then the number
constexpr int kKillQuestionEndPrompt = 124;
constexpr int kHeaderNumberPrompt = 125;
constexpr int kHeaderToPrompt = 126;
constexpr int kHeaderFromPrompt = 127;
constexpr int kHeaderSubjectPrompt = 128;
constexpr int kHeaderReplyToPrompt = 129;
constexpr int kHeaderPrivatePrompt = 130;
constexpr int kHeaderReceivedPrompt = 131;
constexpr int kMessageLinePrompt = 132;
constexpr int kReplyTitlePrompt = 133;
constexpr int kReplyFieldPrompt = 134;
constexpr int kReplyValuePrompt = 135;
constexpr int kReadNoticePrompt = 147;

// Paging and the sysop chat
constexpr int kSysopAwayPrompt = 74;
constexpr int kPageQuestionPrompt = 75;
constexpr int kPagingPrompt = 76;
constexpr int kNoAnswerPrompt = 77;
constexpr int kPageCutShortPrompt = 78;
constexpr int kSysopColourPrompt = 142;
constexpr int kCallerColourPrompt = 143;
constexpr int kChatNoticePrompt = 144;

}  // namespace zun
