/*
 * Carries one table from checks to commit: keys and options are tested before a target is opened,
 * the rows then pass through sinks into the output streams, and the commit comes last. A failed
 * step returns at once, so CommitBoth runs only after the whole table has been written. Failures
 * of the outputs go through one mapping to a code and its values.
 */
#include "firmware/write_tables.h"

#include <optional>
#include <string>
#include <vector>

#include "firmware/stream_sink.h"

namespace kestrova {

Failure WriteTables(const GlyphSequence& glyphs, const WriterOptions& writer,
                    const OutputPlan& output, const OutputPlan* indexOutput, TableSize* size) {
    std::string error;
    // Without an index there is a record for every character of the text, no key to check.
    if (writer.index != IndexKind::None) {
        // Made only to learn whether every key can be made; the records are dropped with this
        // block, and the writer below is given the glyphs.
        std::vector<TableRecord> records;
        if (Failure failure; !MakeRecords(glyphs, writer.index, records, failure)) {
            return failure;
        }
    }
    if (!CheckGlyphTables(glyphs, writer, indexOutput != nullptr, error)) {
        return {kExitUsage, error};
    }
    OutputStream stream(output);
    // Declared ahead of the sinks built on the streams, so that both streams are destroyed after
    // them.
    std::optional<OutputStream> indexStream;
    if (indexOutput != nullptr) {
        indexStream.emplace(*indexOutput);
    }
    if (!stream.Open(error)) {
        return WriteFailure(error, stream.LastFailure());
    }
    if (indexStream && !indexStream->Open(error)) {
        return WriteFailure(error, indexStream->LastFailure());
    }
    StreamSink sink(stream);
    std::optional<StreamSink> indexSink;
    if (indexStream) {
        indexSink.emplace(*indexStream);
    }
    if (!WriteGlyphTables(glyphs, writer, sink, indexSink ? &*indexSink : nullptr, error)) {
        return {kExitUsage, error};
    }
    if (!CommitBoth(stream, indexStream ? &*indexStream : nullptr, error)) {
        // The output that failed is the one whose failure was told.
        const bool index = indexStream && stream.LastFailure().name.empty();
        return WriteFailure(error, index ? indexStream->LastFailure() : stream.LastFailure());
    }
    // Reached only once the commit has succeeded; on a failure the caller's size is left
    // untouched.
    if (size != nullptr) {
        *size = MeasureGlyphTable(glyphs, writer);
    }
    return {};
}

Failure WriteFailure(std::string message, const OutputFailure& failure) {
    // The general code, which kSystem keeps; every other reason replaces it.
    FailureCode code = FailureCode::kCannotWrite;
    switch (failure.reason) {
        case OutputFailure::Reason::kSystem:
            break;
        case OutputFailure::Reason::kLinkLoop:
            code = FailureCode::kWriteLinkLoop;
            break;
        case OutputFailure::Reason::kDanglingLink:
            code = FailureCode::kDanglingLink;
            break;
        case OutputFailure::Reason::kFolder:
            code = FailureCode::kWriteFolder;
            break;
        case OutputFailure::Reason::kNoReader:
            code = FailureCode::kNoFifoReader;
            break;
    }
    return {kExitFile, std::move(message), code,
            FailureValues{.name = failure.name, .other = failure.link, .system = failure.system}};
}

}  // namespace kestrova
