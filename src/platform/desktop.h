#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>
#include <utility>

#include "platform/library_folders.h"

class QWidget;

namespace kestrova::platform {

// Message box styles: the icon and a single OK button.
inline constexpr int kMbIconStop = 16;
inline constexpr int kMbIconInformation = 64;

struct MessageRequest {
    QString text;
    int style = 0;
    QString caption;  // empty: the application's title
    QString detail;   // shown behind "Show Details..."
};

// Shows a modal message box with one OK button, or hands the request to the test hook.
void ShowMessage(QWidget* owner, const MessageRequest& request);

// What a file dialog for saving asks: its caption, its name filters ("C51 源文件 (*.c *.h)"),
// the filter it starts with, the suffix added to a name typed without one, and the folder
// and name it starts in.
struct SaveFileRequest {
    QString caption;
    QStringList filters;
    QString selectedFilter;
    QString defaultSuffix;
    QString folder;
};

// What the user answers a file dialog for saving with: the path as given, and the name filter
// chosen (empty: the request's selected one). A test hook answers with one.
struct SaveFileAnswer {
    SaveFileAnswer() = default;
    SaveFileAnswer(QString chosenPath, QString chosenFilter = {})
        : path(std::move(chosenPath)), filter(std::move(chosenFilter)) {}
    QString path;
    QString filter;
};

// Shows a modal file dialog for saving, or hands the request to the test hook. Returns the
// chosen path, or an empty string when the user cancels. A name given without a suffix gets
// that of the filter chosen (its first pattern: "t2" under "文本文件 (*.txt)" is t2.txt), or
// the request's default suffix under a filter without one. The dialog asks before it lets the
// user pick a file that exists.
QString GetSaveFileName(QWidget* owner, const SaveFileRequest& request);

// The suffix a name filter gives a name typed without one: "asm" of "汇编源文件 (*.asm *.inc)";
// empty for a filter of no suffix ("所有文件 (*)").
QString FilterSuffix(const QString& filter);

// What a file dialog for opening asks: its caption, its name filters and the folder it
// starts in.
struct OpenFileRequest {
    QString caption;
    QStringList filters;
    QString folder;
};

// Shows a modal file dialog for opening an existing file, or hands the request to the test
// hook. Returns the chosen path, or an empty string when the user cancels.
QString GetOpenFileName(QWidget* owner, const OpenFileRequest& request);

// A path from a dialog as the system's file calls take it: the file system's bytes on POSIX,
// UTF-8 on Windows, whose calls there are the wide ones (the ANSI code page would lose
// characters).
std::string LocalFileName(const QString& path);

// Opens a mail or web link with the desktop; reports nothing when it cannot.
void OpenLink(const QUrl& url);

// Clears the clipboard and puts plain text on it.
void SetClipboardText(const QString& text);
// The plain text on the clipboard; empty when it holds none.
QString ClipboardText();

// The folder of the running program, without a trailing separator.
QString ProgramFolder();

// The seam for tests: replaces the message box, the link opener and the file dialog with
// recorders (a file dialog's hook answers with the path the user would type, and for saving
// the filter chosen; the suffix is added to it as to the dialog's). An empty function puts the
// real one back.
void SetMessageHook(std::function<void(const MessageRequest&)> hook);
void SetLinkHook(std::function<void(const QUrl&)> hook);
void SetFileDialogHook(std::function<SaveFileAnswer(const SaveFileRequest&)> hook);
void SetOpenFileDialogHook(std::function<QString(const OpenFileRequest&)> hook);

}  // namespace kestrova::platform
