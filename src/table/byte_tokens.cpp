/*
 * Returns one byte's token by letting AppendByteToken fill an empty string.
 */
#include "table/byte_tokens.h"

namespace kestrova {

std::string ByteToken(std::uint8_t value, OutputSyntax outputSyntax) {
    std::string text;
    AppendByteToken(text, value, outputSyntax);
    return text;
}

}  // namespace kestrova
