#include "window/table_export.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/write_tables.h"
#include "glyph/library_format.h"
#include "platform/desktop.h"
#include "platform/output_target.h"
#include "window/export_dialog.h"
#include "window/failure_texts.h"
#include "window/texts.h"
#include "window/window_host.h"

namespace kestrova {

namespace {

// Writes the bytes to the path as the tools write an output; the window's words for a failure
// go into `error`.
bool SaveBytes(const std::string& path, std::string_view bytes, QString& error) {
    std::string message;
    OutputFailure failure;
    std::optional<OutputPlan> plan = PlanOutput(path, message, &failure);
    if (!plan) {
        error = WindowText(WriteFailure(message, failure));
        return false;
    }
    // A FIFO that no program reads would hold the window until one does.
    plan->needReader = true;
    OutputStream stream(std::move(*plan));
    if (!stream.Open(message)) {
        error = WindowText(WriteFailure(message, stream.LastFailure()));
        return false;
    }
    stream.Write(bytes);
    if (!stream.Commit(message)) {
        error = WindowText(WriteFailure(message, stream.LastFailure()));
        return false;
    }
    return true;
}

}  // namespace

TableExport::TableExport(WindowHost& window) : window_(window) {}

void TableExport::Save() {
    QString text = window_.OutputText();
    if (text.trimmed().isEmpty()) {
        platform::ShowMessage(window_.DialogParent(),
                              {U("输出框中没有字模可保存：请先按“提取字模”。"),
                               platform::kMbIconInformation, U("保存字模"), QString()});
        return;
    }
    platform::SaveFileRequest request;
    request.caption = U("保存字模");
    request.filters = {U("汇编源文件 (*.asm *.inc)"), U("C51 源文件 (*.c *.h)"),
                       U("文本文件 (*.txt)")};
    const bool assembler = text.startsWith(QStringLiteral("DB "));
    request.selectedFilter = request.filters[assembler ? 0 : 1];
    request.defaultSuffix = assembler ? QStringLiteral("asm") : QStringLiteral("c");
    // Always a folder of this run's own: the working folder, then that of the last save. The
    // dialog would otherwise open where a dialog of an earlier run was left.
    request.folder = lastSaveFolder_.isEmpty() ? QDir::currentPath() : lastSaveFolder_;
    const QString path = platform::GetSaveFileName(window_.DialogParent(), request);
    if (path.isEmpty()) {
        return;  // cancelled
    }
    // Through the output targets the tools and the export dialog write with: a file is
    // replaced whole or not at all (a new file beside it, renamed over it once every byte is
    // on disk), a link stays a link and its target is written, a FIFO or a device is written
    // where it is.
    // A text file's last line ends with a line break, of the kind its other lines end with
    // (the window's tables end theirs with CR LF).
    if (!text.endsWith(u'\n')) {
        const bool lineFeedsOnly = text.contains(u'\n') && !text.contains(QStringLiteral("\r\n"));
        text += lineFeedsOnly ? QStringLiteral("\n") : QStringLiteral("\r\n");
    }
    const QByteArray bytes = text.toUtf8();
    QString error;
    if (!SaveBytes(platform::LocalFileName(path),
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   error)) {
        platform::ShowMessage(window_.DialogParent(), {U("未能保存字模：") + error,
                                                       platform::kMbIconStop, U("保存字模"), path});
        return;
    }
    lastSaveFolder_ = QFileInfo(path).absolutePath();
}

void TableExport::Export() {
    // Modal to the window, so that the layout it was given stays the window's.
    auto* dialog = new ExportDialog(window_.SelectedLayout(), window_.LibraryFolderList(),
                                    window_.DialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The glyphs at the size the window edits, from the library file the user opened too.
    const LibraryFile* library = window_.OpenedLibrary();
    dialog->SetGlyphSize(window_.GlyphSize(), window_.HalfWidth(),
                         library != nullptr ? library->path : std::string());
    dialog->open();
}

}  // namespace kestrova
