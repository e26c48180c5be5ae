#include "platform/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kestrova::platform {

namespace {

std::function<void(const MessageRequest&)>& MessageHook() {
    static std::function<void(const MessageRequest&)> hook;
    return hook;
}

std::function<void(const QUrl&)>& LinkHook() {
    static std::function<void(const QUrl&)> hook;
    return hook;
}

std::function<SaveFileAnswer(const SaveFileRequest&)>& FileDialogHook() {
    static std::function<SaveFileAnswer(const SaveFileRequest&)> hook;
    return hook;
}

std::function<QString(const OpenFileRequest&)>& OpenFileDialogHook() {
    static std::function<QString(const OpenFileRequest&)> hook;
    return hook;
}

// The suffix added to a name given without one, under the filter chosen.
QString SuffixUnder(const SaveFileRequest& request, const QString& filter) {
    const QString suffix = FilterSuffix(filter);
    return suffix.isEmpty() ? request.defaultSuffix : suffix;
}

// The path with the chosen filter's suffix when its name has none, as the dialog adds it; the
// name of a file that is there (a device, a FIFO) stays as it is.
QString WithSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    if (path.isEmpty() || suffix.isEmpty() || info.fileName().contains(u'.') ||
        (info.exists() && !info.isDir())) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

}  // namespace

QString FilterSuffix(const QString& filter) {
    // The patterns stand in the parentheses at the end: "文本文件 (*.txt)".
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open < 0 || close < open) {
        return {};
    }
    const QStringList patterns =
        filter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    if (patterns.isEmpty() || !patterns.front().startsWith(QStringLiteral("*."))) {
        return {};
    }
    const QString suffix = patterns.front().mid(2);
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

void SetFileDialogHook(std::function<SaveFileAnswer(const SaveFileRequest&)> hook) {
    FileDialogHook() = std::move(hook);
}

QString GetSaveFileName(QWidget* owner, const SaveFileRequest& request) {
    if (FileDialogHook()) {
        const SaveFileAnswer answer = FileDialogHook()(request);
        return WithSuffix(
            answer.path,
            SuffixUnder(request, answer.filter.isEmpty() ? request.selectedFilter : answer.filter));
    }
    QFileDialog dialog(owner, request.caption, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.selectNameFilter(request.selectedFilter);
    // The suffix follows the filter the user chooses, so that the dialog asks about the file
    // that is written when one of that name exists.
    dialog.setDefaultSuffix(SuffixUnder(request, request.selectedFilter));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request](const QString& filter) {
                         dialog.setDefaultSuffix(SuffixUnder(request, filter));
                     });
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // A system's own dialog may give the name as typed.
    return WithSuffix(dialog.selectedFiles().value(0),
                      SuffixUnder(request, dialog.selectedNameFilter()));
}

void SetOpenFileDialogHook(std::function<QString(const OpenFileRequest&)> hook) {
    OpenFileDialogHook() = std::move(hook);
}

QString GetOpenFileName(QWidget* owner, const OpenFileRequest& request) {
    if (OpenFileDialogHook()) {
        return OpenFileDialogHook()(request);
    }
    QFileDialog dialog(owner, request.caption, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles().value(0);
}

void SetMessageHook(std::function<void(const MessageRequest&)> hook) {
    MessageHook() = std::move(hook);
}

void SetLinkHook(std::function<void(const QUrl&)> hook) {
    LinkHook() = std::move(hook);
}

void ShowMessage(QWidget* owner, const MessageRequest& request) {
    if (MessageHook()) {
        MessageHook()(request);
        return;
    }
    QMessageBox box(owner);
    box.setIcon(request.style == kMbIconStop ? QMessageBox::Critical : QMessageBox::Information);
    // The caption exactly: the program sets no display name, which Qt would add to it.
    box.setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Kestrova") : request.caption);
    box.setText(request.text);
    if (!request.detail.isEmpty()) {
        box.setDetailedText(request.detail);
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void OpenLink(const QUrl& url) {
    if (LinkHook()) {
        LinkHook()(url);
        return;
    }
    QDesktopServices::openUrl(url);  // a failure to open is not reported
}

void SetClipboardText(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString ClipboardText() {
    return QApplication::clipboard()->text();
}

QString ProgramFolder() {
    return QDir::toNativeSeparators(QApplication::applicationDirPath());
}

}  // namespace kestrova::platform
