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
        std::vector<TableRecord> records;
        if (Failure failure; !MakeRecords(glyphs, writer.index, records, failure)) {
            return failure;
        }
    }
    if (!CheckGlyphTables(glyphs, writer, indexOutput != nullptr, error)) {
        return {kExitUsage, error};
    }
    OutputStream stream(output);
    std::optional<OutputStream> indexStream;
    if (indexOutput != nullptr) {
        indexStream.emplace(*indexOutput);
    }
    if (!stream.Open(error) || (indexStream && !indexStream->Open(error))) {
        return {kExitFile, error};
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
        return {kExitFile, error};
    }
    if (size != nullptr) {
        *size = MeasureGlyphTable(glyphs, writer);
    }
    return {};
}

}  // namespace kestrova
