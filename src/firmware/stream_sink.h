#pragma once

#include <string_view>

#include "firmware/table_writer.h"
#include "platform/output_target.h"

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
