#include "table/byte_tokens.h"

#include <array>

namespace kestrova {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

std::string ByteToken(std::uint8_t value, OutputSyntax outputSyntax) {
    std::string text;
    AppendByteToken(text, value, outputSyntax);
    return text;
}

std::string Hex(std::uint64_t value, int digits) {
    std::array<char, 16> buffer{};
    std::size_t at = buffer.size();
    do {
        buffer[--at] = kDigits[value & 0xF];
        value >>= 4;
        --digits;
    } while ((value != 0 || digits > 0) && at > 0);
    return std::string(buffer.data() + at, buffer.size() - at);
}

std::string CodePointNotation(char32_t codePoint) {
    std::string text = "U+";
    text += Hex(codePoint, 4);
    return text;
}

}  // namespace kestrova
