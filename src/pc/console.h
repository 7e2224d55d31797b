// The PC console as a whole: screen, window kit, CRT channel, CON device and keyboard,
// with the host side chosen at start-up. When stdout is a terminal the screen is drawn
// there (render_terminal.h); ZUN_SCREEN / ZUN_SCREEN_ATTR name files that receive dumps
// of it (headless_dump.h), with or without a terminal. A background flusher brings
// both up to date within about 20 ms of a change and sleeps while nothing changes; the
// last screen is drawn and dumped once more at exit.
//
// The parts: video.h (video memory, WriteDirect, SetRectAttribute, cursor), window.h
// (framed windows), crt.h (ConsoleOutput, CrtWrite), ansi_console.h (DosConsoleWrite),
// keyboard.h (ReadConsoleKey, KeyPressed, ReadKey), console_bell.h (SetBellHandler).
#pragma once

namespace zun {

// Starts the console, once: the base window cleared to light grey on black with the
// cursor home as an underline, the CRT channel opened, the ANSI driver reset, the
// keyboard reading stdin, the host terminal or the dumps set up, and an exit hook that
// puts the terminal back. Later calls do nothing.
void ConsoleStartup();
// True when the screen is drawn on a host terminal.
bool ConsoleOnTerminal();
// Draws and dumps what changed, now.
void ConsoleFlush();
// Hands the host terminal and stdin to a child program (DOS shell, a local door): the
// terminal gets its own screen and settings back with the last screen's text left on
// it, and the keyboard stops reading; ConsoleResume takes both back and redraws.
void ConsoleSuspend();
void ConsoleResume();

}  // namespace zun
