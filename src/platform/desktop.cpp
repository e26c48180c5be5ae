#include "platform/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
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

std::function<QString(const SaveFileRequest&)>& FileDialogHook() {
    static std::function<QString(const SaveFileRequest&)> hook;
    return hook;
}

std::function<QString(const OpenFileRequest&)>& OpenFileDialogHook() {
    static std::function<QString(const OpenFileRequest&)> hook;
    return hook;
}

}  // namespace

void SetFileDialogHook(std::function<QString(const SaveFileRequest&)> hook) {
    FileDialogHook() = std::move(hook);
}

QString GetSaveFileName(QWidget* owner, const SaveFileRequest& request) {
    if (FileDialogHook()) {
        return FileDialogHook()(request);
    }
    QFileDialog dialog(owner, request.caption, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.selectNameFilter(request.selectedFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles().value(0);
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
