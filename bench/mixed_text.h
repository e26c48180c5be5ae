#pragma once

#include <QByteArray>
#include <cstddef>

namespace kestrova::bench {

// Up to `bytes` bytes of UTF-8 as a document would have them: runs of Chinese characters of
// levels 1 and 2 between Latin words, digits and punctuation, a line break every 60 or so
// characters; a fixed seed, so that every run converts the same text. Cut after its last
// whole line within `bytes`.
QByteArray MixedText(std::size_t bytes);

}  // namespace kestrova::bench
