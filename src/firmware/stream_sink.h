#pragma once

#include <string_view>

#include "platform/output_target.h"
#include "table_writer.h"

namespace kestrova {

// An output stream as a writer's sink: the text goes into the stream piece by piece, as the
// writer makes it, so that a long table is never held whole in memory.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(OutputStream& stream) : stream_(stream) {}
    void Put(std::string_view text) override { stream_.Write(text); }

  private:
    OutputStream& stream_;
};

}  // namespace kestrova
