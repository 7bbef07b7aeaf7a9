#pragma once
// The command line of tav-editor, read before any window exists so that --help, --version and
// a mistyped option answer on the terminal and end (a script must never be left with a window
// that does not close). Options of Qt itself (-platform, -display, ...) pass through.

#include <QString>
#include <QStringList>

namespace tav {

struct CommandLine {
    enum class Action {
        StartWindow,  // the editor, with `document` opened after start-up when not empty
        Help,         // usage on stdout, exit 0
        Version,      // version on stdout, exit 0
        Info,         // headless --info with `rest`
        ExportPng,    // headless --export-png with `rest`
        BadUsage,     // `error` and the short usage on stderr, exit 2
    };
    Action action = Action::StartWindow;
    QString document;
    QStringList rest;  // arguments after a headless command's name
    QString error;
};

// args: the arguments after the program name.
CommandLine parseCommandLine(const QStringList& args);

QString helpText();
QString shortUsage();
QString versionText();

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

}  // namespace tav
