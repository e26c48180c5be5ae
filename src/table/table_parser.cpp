#include "table/table_parser.h"

#include <algorithm>
#include <utility>

#include "table/table_layout.h"

namespace kestrova {

namespace {

constexpr std::size_t kKeySize = 2;                           // a code page 936 code
constexpr std::size_t kCodePointKeySize = 4;                  // a Unicode code point
constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";  // U+FF0C

// ASCII classes, whatever locale the program runs under.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ---------------------------------------------------------------------------------------
// Scanning: the text as words and punctuation, with comments removed and line ends kept.

enum class Tok {
    Word,
    Comma,
    Colon,
    LBrace,
    RBrace,
    LBracket,
    RBracket,
    LParen,
    RParen,
    Equals,
    Semicolon,
    LineEnd,
    OpenComment,  // a "/*" that the text never closes; line is the line of the "/*"
    End
};

struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    int line = 0;
    bool blank = false;  // LineEnd: the line held nothing at all, not even a comment
};

// The length of a blank at pos: ASCII blanks, and the no-break space, the ideographic space
// and the byte order mark that text pasted from a browser or an editor may hold. 0 if none.
std::size_t BlankAt(std::string_view text, std::size_t pos) {
    const char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
        return 1;
    }
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("\xC2\xA0")) {
        return 2;
    }
    if (rest.starts_with("\xE3\x80\x80") || rest.starts_with("\xEF\xBB\xBF")) {
        return 3;
    }
    return 0;
}

class Scanner {
  public:
    // semicolonComments: ";" starts a comment (assembler) rather than ending a statement (C).
    Scanner(std::string_view text, bool semicolonComments)
        : text_(text), semicolonComments_(semicolonComments) {}

    Token Next() {
        if (peeked_) {
            const Token token = *peeked_;
            peeked_.reset();
            return token;
        }
        return Scan();
    }

    const Token& Peek() {
        if (!peeked_) {
            peeked_ = Scan();
        }
        return *peeked_;
    }

    // Gives back the token that Next() has just returned.
    void Unread(const Token& token) { peeked_ = token; }

  private:
    bool At(std::string_view s) const { return text_.substr(pos_).starts_with(s); }
    bool AtLineBreak() const {
        return pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r');
    }

    void SkipToLineBreak() {
        while (pos_ < text_.size() && !AtLineBreak()) {
            ++pos_;
        }
    }

    void ConsumeLineBreak() {
        pos_ += At("\r\n") ? 2 : 1;
        ++line_;
        lineHasContent_ = false;
    }

    Token LineBreak() {
        const Token token{Tok::LineEnd, {}, line_, !lineHasContent_};
        ConsumeLineBreak();
        return token;
    }

    // A preprocessor line, with the lines that a trailing backslash joins to it.
    void SkipDirective() {
        while (true) {
            SkipToLineBreak();
            if (pos_ >= text_.size() || text_[pos_ - 1] != '\\') {
                return;
            }
            ConsumeLineBreak();
            lineHasContent_ = true;
        }
    }

    bool AtDelimiter() const {
        const char c = text_[pos_];
        if (IsDigit(c) || IsLetter(c) || c == '$' || c == '_' || c == '.') {
            return false;  // the characters of numbers and names, the common case
        }
        if (AtLineBreak() || BlankAt(text_, pos_) != 0) {
            return true;
        }
        static constexpr std::string_view kPunctuation = ",{}[]()=:;\"'";
        return kPunctuation.find(text_[pos_]) != std::string_view::npos || At("//") || At("/*") ||
               At(kFullWidthComma);
    }

    Token Make(Tok kind, std::size_t begin) const {
        return Token{kind, text_.substr(begin, pos_ - begin), line_, false};
    }

    Token Scan() {
        while (true) {
            if (inComment_) {
                lineHasContent_ = true;
                while (pos_ < text_.size() && !AtLineBreak() && !At("*/")) {
                    ++pos_;
                }
                if (pos_ >= text_.size()) {
                    inComment_ = false;
                    return Token{Tok::OpenComment, {}, commentLine_, false};
                }
                if (AtLineBreak()) {
                    return LineBreak();
                }
                pos_ += 2;
                inComment_ = false;
                continue;
            }
            if (pos_ >= text_.size()) {
                return Token{Tok::End, {}, line_, false};
            }
            if (AtLineBreak()) {
                return LineBreak();
            }
            if (const std::size_t blank = BlankAt(text_, pos_); blank != 0) {
                pos_ += blank;
                continue;
            }
            const bool firstOnLine = !lineHasContent_;
            lineHasContent_ = true;
            const char c = text_[pos_];
            if (At("//") || (c == ';' && semicolonComments_)) {
                SkipToLineBreak();
                continue;
            }
            if (At("/*")) {
                inComment_ = true;
                commentLine_ = line_;
                pos_ += 2;
                continue;
            }
            if (c == '#' && firstOnLine) {
                SkipDirective();
                continue;
            }
            const std::size_t begin = pos_;
            if (At(kFullWidthComma)) {
                pos_ += kFullWidthComma.size();
                return Make(Tok::Comma, begin);
            }
            static constexpr std::pair<char, Tok> kSingles[] = {
                {',', Tok::Comma},    {':', Tok::Colon},    {'{', Tok::LBrace}, {'}', Tok::RBrace},
                {'[', Tok::LBracket}, {']', Tok::RBracket}, {'(', Tok::LParen}, {')', Tok::RParen},
                {'=', Tok::Equals},   {';', Tok::Semicolon}};
            for (const auto& [ch, kind] : kSingles) {
                if (c == ch) {
                    ++pos_;
                    return Make(kind, begin);
                }
            }
            if (c == '"' || c == '\'') {
                // A quoted text is one word, so that nothing in it is read as a value; it
                // ends at its closing quote or at the end of the line.
                ++pos_;
                while (pos_ < text_.size() && !AtLineBreak() && text_[pos_] != c) {
                    const bool escape = text_[pos_] == '\\' && pos_ + 1 < text_.size() &&
                                        text_[pos_ + 1] != '\n' && text_[pos_ + 1] != '\r';
                    pos_ += escape ? 2 : 1;
                }
                if (pos_ < text_.size() && text_[pos_] == c) {
                    ++pos_;
                }
                return Make(Tok::Word, begin);
            }
            while (pos_ < text_.size() && !AtDelimiter()) {
                ++pos_;
            }
            return Make(Tok::Word, begin);
        }
    }

    std::string_view text_;
    bool semicolonComments_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool lineHasContent_ = false;
    bool inComment_ = false;
    int commentLine_ = 0;
    std::optional<Token> peeked_;
};

// Text is C when a "{" stands outside comments (";" counted as a comment, as in assembler):
// assembler has no use for braces.
bool LooksLikeC(std::string_view text) {
    Scanner scanner(text, true);
    while (true) {
        const Tok kind = scanner.Next().kind;
        if (kind == Tok::LBrace) {
            return true;
        }
        if (kind == Tok::End || kind == Tok::OpenComment) {
            return false;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Words: numbers, directives, and how a word is shown in a message.

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Above every value a table can hold; long runs of digits stop growing here.
constexpr std::uint32_t kTooLarge = 0x1000000;

std::optional<std::uint32_t> ReadDigits(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value >= kTooLarge
                    ? kTooLarge
                    : value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// "0xE0u", "255UL": C's integer suffixes.
std::string_view WithoutIntSuffix(std::string_view word) {
    for (int i = 0; i < 3 && !word.empty(); ++i) {
        const char c = word.back();
        if (c != 'u' && c != 'U' && c != 'l' && c != 'L') {
            break;
        }
        word.remove_suffix(1);
    }
    return word;
}

std::optional<std::uint32_t> ParseNumber(std::string_view word, bool cLanguage) {
    if (word.empty()) {
        return std::nullopt;
    }
    const char last = word.back();
    const std::string_view body = word.substr(0, word.size() - 1);
    if (last == 'H' || last == 'h') {
        return ReadDigits(body, 16);
    }
    if (word[0] == '$') {
        return ReadDigits(word.substr(1), 16);
    }
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        return ReadDigits(WithoutIntSuffix(word.substr(2)), 16);
    }
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'b' || word[1] == 'B')) {
        return ReadDigits(WithoutIntSuffix(word.substr(2)), 2);
    }
    if (last == 'B' || last == 'b') {
        return ReadDigits(body, 2);
    }
    if (last == 'O' || last == 'o' || last == 'Q' || last == 'q') {
        return ReadDigits(body, 8);
    }
    if (cLanguage) {
        const std::string_view digits = WithoutIntSuffix(word);
        if (digits.size() > 1 && digits[0] == '0') {
            return ReadDigits(digits.substr(1), 8);
        }
        return ReadDigits(digits, 10);
    }
    return ReadDigits(word, 10);
}

// "E0", "0F": hex digits with a letter among them but neither prefix nor suffix.
bool IsBareHex(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return DigitValue(c) >= 0; }) &&
           std::any_of(word.begin(), word.end(), [](char c) { return DigitValue(c) >= 10; });
}

bool SameWord(std::string_view word, std::string_view lowerName) {
    return word.size() == lowerName.size() &&
           std::equal(word.begin(), word.end(), lowerName.begin(),
                      [](char a, char b) { return Lower(a) == b; });
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> lowerNames) {
    return std::any_of(lowerNames.begin(), lowerNames.end(),
                       [&](std::string_view name) { return SameWord(word, name); });
}

// The bytes per value of a data directive; 0 for any other word.
int DataWidth(std::string_view word) {
    if (IsOneOf(word, {"db", ".db", "defb", ".byte", ".byt", "fcb", ".fcb", "dcb"})) {
        return 1;
    }
    if (IsOneOf(word, {"dw", ".dw", "defw"})) {
        return 2;
    }
    return 0;
}

// A line that begins with one of these holds no table data: sections, symbols, the origin.
bool IsSkippedDirective(std::string_view word) {
    if (word.size() > 1 && (word[0] == '.' || word[0] == '$')) {
        return true;  // ".area", ".globl", ".module", "$NOMOD51"; data directives come first
    }
    return IsOneOf(word,
                   {"org",  "end",     "cseg",   "dseg",   "xseg",    "iseg",   "bseg",  "rseg",
                    "name", "public",  "extrn",  "extern", "using",   "ds",     "dbit",  "align",
                    "even", "section", "area",   "module", "include", "global", "globl", "title",
                    "page", "list",    "nolist", "cpu",    "segment", "ends"});
}

// The second word of a symbol definition: "HZ EQU 30H", "TABLE SEGMENT CODE".
bool IsDefinition(std::string_view word) {
    return IsOneOf(word, {"equ", "set", "data", "idata", "xdata", "bit", "code", "segment", "macro",
                          "defl", ".equ", ".set"});
}

// A key as Kestrova's C writes it, one value before the braces of a record's bytes: hex of
// four digits is a code page 936 code ("0xB0A1", "0x0041"), hex of more digits or with an L
// suffix a Unicode code point ("0x005EA6ul"). The key's size in bytes, with its value; 0 for
// any other word, and for a code point beyond Unicode.
std::size_t CKeySize(std::string_view word, std::uint32_t& value) {
    if (word.size() < 6 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) {
        return 0;
    }
    const std::string_view digits = WithoutIntSuffix(word.substr(2));
    const std::string_view suffix = word.substr(2 + digits.size());
    const std::optional<std::uint32_t> number = ReadDigits(digits, 16);
    if (digits.size() < 4 || !number) {
        return 0;
    }
    value = *number;
    const bool isLong = suffix.find_first_of("lL") != std::string_view::npos;
    if (digits.size() == 4 && !isLong) {
        return kKeySize;
    }
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) ? kCodePointKeySize : 0;
}

bool IsIdentifier(std::string_view word) {
    if (word.empty() || IsDigit(word[0])) {
        return false;
    }
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return IsDigit(c) || IsLetter(c) || c == '_' || c == '$'; });
}

// A word shown in a message: valid UTF-8 kept, other bytes and control characters as '?',
// at most 24 characters, so that any input gives a short, printable message.
std::string Shown(std::string_view word) {
    constexpr int kMaxChars = 24;
    std::string out;
    int chars = 0;
    std::size_t i = 0;
    while (i < word.size()) {
        if (chars == kMaxChars) {
            out += "...";
            break;
        }
        const auto lead = static_cast<unsigned char>(word[i]);
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        }
        bool valid = length != 0 && i + length <= word.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(word[i + k]) & 0xC0) == 0x80;
        }
        if (valid && length == 3) {
            const auto second = static_cast<unsigned char>(word[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
        }
        if (valid && length == 4) {
            const auto second = static_cast<unsigned char>(word[i + 1]);
            valid = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (!valid || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
            out += '?';
            i += 1;
        } else {
            out.append(word.substr(i, length));
            i += length;
        }
        ++chars;
    }
    return out;
}

std::string LinePrefix(int line) {
    return "line " + std::to_string(line) + ": ";
}

// ---------------------------------------------------------------------------------------
// Groups: the values between two hard boundaries, with the breaks inside them, read as
// tables, keyed records, or a count and keyed records.

struct Group {
    std::vector<std::uint8_t> bytes;
    std::vector<int> lines;           // the line of each value
    std::vector<std::size_t> breaks;  // positions of blank lines and nested braces
    // Where a key of four bytes that C wrote as one value begins ("0x005EA6ul").
    std::vector<std::size_t> codePointKeys;
    std::string label;
    std::size_t tableSize = kGlyphBytes;  // the values of a table; kept by Clear()

    void Add(std::uint8_t byte, int line) {
        bytes.push_back(byte);
        lines.push_back(line);
    }
    void Break() {
        if (!bytes.empty() && (breaks.empty() || breaks.back() != bytes.size())) {
            breaks.push_back(bytes.size());
        }
    }
    void Clear() {
        bytes.clear();
        lines.clear();
        breaks.clear();
        codePointKeys.clear();
        label.clear();
    }
};

// Values between two breaks.
struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t Size() const { return end - begin; }
};

std::vector<Run> RunsOf(const Group& group) {
    std::vector<Run> runs;
    std::size_t begin = 0;
    for (const std::size_t at : group.breaks) {
        if (at > begin && at < group.bytes.size()) {
            runs.push_back({begin, at});
            begin = at;
        }
    }
    runs.push_back({begin, group.bytes.size()});
    return runs;
}

struct Piece {
    std::size_t bytesAt = 0;
    std::optional<std::size_t> keyAt;
    std::size_t keySize = kKeySize;
};

enum class Reading { Tables, Keyed, Counted };

struct Walk {
    Reading reading = Reading::Tables;
    bool ok = false;
    std::vector<Piece> pieces;
    std::size_t progress = 0;  // values read well before the failure
    TableError error;
};

// "a table has 32", the end of every message about a table's size.
std::string TableHas(std::size_t tableSize) {
    return "a table has " + std::to_string(tableSize);
}

std::string RecordHas(std::size_t keySize, std::size_t tableSize) {
    return "a keyed record has a " + std::to_string(keySize) + "-byte key and " +
           std::to_string(tableSize) + " values";
}

// A run that is no whole table, or (keySize not 0) no whole keyed record.
bool FailSize(const Group& group, const Run& run, std::size_t keySize, Walk& walk) {
    walk.ok = false;
    walk.progress = run.begin;
    walk.error = {keySize == 0 ? TableErrorCode::kValueCount : TableErrorCode::kRecordValueCount,
                  group.lines[run.begin],
                  group.lines[run.end - 1],
                  {},
                  run.Size(),
                  group.tableSize,
                  keySize};
    return false;
}

// One table from runs[i]: a run of exactly a table's values, or equal pieces that make one
// (16 rows of 2 for 32 values, 24 rows of 3 for 72).
bool TakeTable(const Group& group, const std::vector<Run>& runs, std::size_t& i,
               std::optional<std::size_t> keyAt, Walk& walk, std::size_t keySize = kKeySize) {
    const Run& run = runs[i];
    const std::size_t size = run.Size();
    const std::size_t tableSize = group.tableSize;
    if (size == tableSize) {
        walk.pieces.push_back({run.begin, keyAt, keySize});
        ++i;
        return true;
    }
    if (size > tableSize || tableSize % size != 0) {
        return FailSize(group, run, 0, walk);
    }
    const std::size_t count = tableSize / size;
    for (std::size_t k = 1; k < count; ++k) {
        if (i + k >= runs.size()) {
            return FailSize(group, run, 0, walk);
        }
        if (runs[i + k].Size() != size) {
            return FailSize(group, runs[i + k], 0, walk);
        }
    }
    walk.pieces.push_back({run.begin, keyAt, keySize});
    i += count;
    return true;
}

Walk ReadTables(const Group& group, const std::vector<Run>& runs) {
    Walk walk;
    std::size_t i = 0;
    while (i < runs.size()) {
        const Run& run = runs[i];
        if (run.Size() % group.tableSize == 0) {
            for (std::size_t at = run.begin; at < run.end; at += group.tableSize) {
                walk.pieces.push_back({at, std::nullopt});
            }
            ++i;
        } else if (!TakeTable(group, runs, i, std::nullopt, walk)) {
            return walk;
        }
    }
    walk.ok = true;
    return walk;
}

// Keyed records from runs[i] on, with keys of keySize bytes: a run of whole records, or a key
// alone and then its table.
Walk ReadRecords(const Group& group, const std::vector<Run>& runs, std::size_t i,
                 std::size_t keySize = kKeySize) {
    Walk walk;
    walk.reading = Reading::Keyed;
    const std::size_t recordSize = keySize + group.tableSize;
    while (i < runs.size()) {
        const Run& run = runs[i];
        if (run.Size() % recordSize == 0) {
            for (std::size_t at = run.begin; at < run.end; at += recordSize) {
                walk.pieces.push_back({at + keySize, at, keySize});
            }
            ++i;
        } else if (run.Size() == keySize && i + 1 < runs.size()) {
            ++i;
            if (!TakeTable(group, runs, i, run.begin, walk, keySize)) {
                return walk;
            }
        } else {
            FailSize(group, run, keySize, walk);
            return walk;
        }
    }
    walk.ok = true;
    return walk;
}

std::uint32_t TwoBytes(const Group& group, std::size_t at) {
    return static_cast<std::uint32_t>(group.bytes[at]) << 8 | group.bytes[at + 1];
}

std::uint32_t KeyAt(const Group& group, const Piece& piece) {
    const std::uint32_t high =
        piece.keySize == kCodePointKeySize ? TwoBytes(group, *piece.keyAt) : 0;
    return high << 16 | TwoBytes(group, *piece.keyAt + piece.keySize - kKeySize);
}

// The count (two values, high byte first) and then that many keyed records.
Walk ReadCounted(const Group& group, std::vector<Run> runs, std::size_t keySize = kKeySize) {
    Walk walk;
    walk.reading = Reading::Counted;
    const Run first = runs[0];
    const std::size_t recordSize = keySize + group.tableSize;
    if (first.Size() >= 2 + recordSize && (first.Size() - 2) % recordSize == 0) {
        runs[0].end = first.begin + 2;
        runs.insert(runs.begin() + 1, Run{first.begin + 2, first.end});
    } else if (first.Size() != 2 || runs.size() < 2) {
        return walk;
    }
    walk = ReadRecords(group, runs, 1, keySize);
    walk.reading = Reading::Counted;
    if (!walk.ok) {
        return walk;
    }
    const std::uint32_t count = TwoBytes(group, first.begin);
    const std::size_t found = walk.pieces.size();
    if (count != found) {
        walk.ok = false;
        // A count that disagrees is worth naming only where the group is plainly records.
        walk.progress = found >= 2 ? group.bytes.size() : 0;
        walk.error = {
            TableErrorCode::kCountDisagrees, group.lines[first.begin], 0, {}, count, found};
    }
    return walk;
}

bool KeysRise(const Group& group, const Walk& walk) {
    for (std::size_t k = 1; k < walk.pieces.size(); ++k) {
        if (KeyAt(group, walk.pieces[k - 1]) >= KeyAt(group, walk.pieces[k])) {
            return false;
        }
    }
    return true;
}

bool IsCodePoint(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Records with four-byte keys are Kestrova's unicode index. In C each key is one value that
// says it is one ("0x005EA6ul"); in assembler, where four bytes of a key look like any four
// values, they are taken only after a count, with keys that are code points and rise, as
// Kestrova writes them.
bool CodePointKeysFit(const Group& group, const Walk& walk, bool marked) {
    if (!walk.ok) {
        return false;
    }
    for (const Piece& piece : walk.pieces) {
        if (!IsCodePoint(KeyAt(group, piece))) {
            return false;
        }
        // The marks stand in text order, so they are sorted.
        if (marked && !std::binary_search(group.codePointKeys.begin(), group.codePointKeys.end(),
                                          *piece.keyAt)) {
            return false;
        }
    }
    return marked || KeysRise(group, walk);
}

Walk ReadGroupValues(const Group& group) {
    const std::vector<Run> runs = RunsOf(group);
    Walk marked;
    if (!group.codePointKeys.empty()) {
        marked = ReadRecords(group, runs, 0, kCodePointKeySize);
        if (CodePointKeysFit(group, marked, true)) {
            return marked;
        }
    }
    Walk counted = ReadCounted(group, runs);
    Walk tables = ReadTables(group, runs);
    Walk keyed = ReadRecords(group, runs, 0);
    if (counted.ok && (!tables.ok || KeysRise(group, counted))) {
        return counted;
    }
    if (keyed.ok && (!tables.ok || KeysRise(group, keyed))) {
        return keyed;
    }
    if (tables.ok) {
        return tables;
    }
    Walk wideCounted = ReadCounted(group, runs, kCodePointKeySize);
    if (CodePointKeysFit(group, wideCounted, false)) {
        return wideCounted;
    }
    // Nothing fits: say what the reading that came furthest found; the readings of four-byte
    // keys only when they came further than every other.
    Walk* best = &tables;
    for (Walk* other : {&keyed, &counted, &marked, &wideCounted}) {
        if (other->error.Failed() && other->progress > best->progress) {
            best = other;
        }
    }
    return std::move(*best);
}

// ---------------------------------------------------------------------------------------
// Parsing: assembler lines or C declarations into groups.

class Parser {
  public:
    Parser(std::string_view text, bool cLanguage, std::size_t tableSize)
        : scanner_(text, !cLanguage), cLanguage_(cLanguage) {
        group_.tableSize = tableSize;
    }

    TableParseResult Parse() {
        if (cLanguage_) {
            ParseC();
        } else {
            ParseAssembler();
        }
        if (!Failed() && pending_) {
            FailPendingCount();
        }
        if (!Failed() && tables_.empty()) {
            Fail({TableErrorCode::kNoValues, 0, 0, {}, 0, group_.tableSize});
        }
        TableParseResult result;
        if (Failed()) {
            result.error = TableErrorText(error_);
            result.failure = std::move(error_);
        } else {
            result.tables = std::move(tables_);
        }
        return result;
    }

  private:
    bool Failed() const { return error_.Failed(); }
    void Fail(TableError error) {
        if (!error_.Failed()) {
            error_ = std::move(error);
        }
    }
    void Fail(TableErrorCode code, int line, std::string word = {}) {
        Fail(TableError{code, line, 0, std::move(word)});
    }

    void FailAt(const Token& token) {
        if (token.kind == Tok::OpenComment) {
            Fail(TableErrorCode::kCommentNotClosed, token.line);
        } else if (token.kind == Tok::RBrace) {
            Fail(TableErrorCode::kBraceWithoutOpen, token.line);
        } else {
            Fail(TableErrorCode::kNotANumber, token.line, Shown(token.text));
        }
    }

    // Adds one value of `width` bytes, high byte first.
    bool AddValue(const Token& word, int width) {
        const std::optional<std::uint32_t> value = ParseNumber(word.text, cLanguage_);
        if (!value) {
            Fail(IsBareHex(word.text) ? TableErrorCode::kBareHex : TableErrorCode::kNotANumber,
                 word.line, Shown(word.text));
            return false;
        }
        if (*value > (width == 2 ? 0xFFFFu : 0xFFu)) {
            Fail(width == 2 ? TableErrorCode::kMoreThanAWord : TableErrorCode::kMoreThanAByte,
                 word.line, Shown(word.text));
            return false;
        }
        if (width == 2) {
            group_.Add(static_cast<std::uint8_t>(*value >> 8), word.line);
        }
        group_.Add(static_cast<std::uint8_t>(*value & 0xFF), word.line);
        return true;
    }

    // Values up to the end of the line, which is left for the caller. semicolonComment: a ";"
    // starts a comment (an assembler line in C text, whose scanner ends statements there).
    void ValuesToLineEnd(Token token, int width, bool semicolonComment = false) {
        while (!Failed()) {
            switch (token.kind) {
                case Tok::LineEnd:
                case Tok::End:
                case Tok::OpenComment:
                    scanner_.Unread(token);
                    return;
                case Tok::Semicolon:
                    if (!semicolonComment) {
                        FailAt(token);
                        return;
                    }
                    SkipLine();
                    return;
                case Tok::Comma:
                    break;
                case Tok::Word:
                    AddValue(token, width);
                    break;
                default:
                    FailAt(token);
                    return;
            }
            token = scanner_.Next();
        }
    }

    void SkipLine() {
        Token token = scanner_.Next();
        while (token.kind != Tok::LineEnd && token.kind != Tok::End &&
               token.kind != Tok::OpenComment) {
            token = scanner_.Next();
        }
        scanner_.Unread(token);
    }

    void CloseGroup() {
        if (!Failed() && !group_.bytes.empty()) {
            ReadGroup();
        }
        group_.Clear();
    }

    void BeginGroup(std::string_view label) {
        CloseGroup();
        group_.label = std::string(label);
    }

    void ReadGroup() {
        Walk walk = ReadGroupValues(group_);
        if (pending_) {
            // Two values alone before this group: the count of the keyed records in the
            // groups that follow (one label per record, say), or an error of their own.
            if (!walk.ok || walk.reading != Reading::Keyed) {
                FailPendingCount();
                return;
            }
            pending_->seen += walk.pieces.size();
            if (pending_->seen > pending_->value) {
                FailPendingCount();
                return;
            }
        }
        if (!walk.ok) {
            if (group_.bytes.size() == 2) {
                pending_ =
                    PendingCount{TwoBytes(group_, 0), group_.lines[0], 0, std::move(walk.error)};
            } else {
                Fail(std::move(walk.error));
            }
            return;
        }
        if (pending_ && pending_->seen == pending_->value) {
            pending_.reset();
        }
        for (const Piece& piece : walk.pieces) {
            ParsedTable table;
            table.bytes.assign(group_.bytes.begin() + static_cast<std::ptrdiff_t>(piece.bytesAt),
                               group_.bytes.begin() +
                                   static_cast<std::ptrdiff_t>(piece.bytesAt + group_.tableSize));
            if (piece.keyAt) {
                table.key = KeyAt(group_, piece);
                table.keyKind =
                    piece.keySize == kCodePointKeySize ? KeyKind::kCodePoint : KeyKind::kCode936;
            }
            table.firstLine = group_.lines[piece.keyAt.value_or(piece.bytesAt)];
            table.label = group_.label;
            tables_.push_back(std::move(table));
        }
    }

    // --- assembler ---

    void ParseAssembler() {
        while (!Failed()) {
            const Token token = scanner_.Next();
            switch (token.kind) {
                case Tok::End:
                    CloseGroup();
                    return;
                case Tok::OpenComment:
                    FailAt(token);
                    return;
                case Tok::LineEnd:
                    if (token.blank) {
                        group_.Break();
                    }
                    break;
                default:
                    AssemblerLine(token);
                    break;
            }
        }
    }

    void AssemblerLine(Token token) {
        while (token.kind == Tok::Word && scanner_.Peek().kind == Tok::Colon) {
            BeginGroup(token.text);
            while (scanner_.Peek().kind == Tok::Colon) {
                scanner_.Next();
            }
            token = scanner_.Next();
        }
        if (token.kind == Tok::Word) {
            if (const int width = DataWidth(token.text); width != 0) {
                ValuesToLineEnd(scanner_.Next(), width);
                return;
            }
            if (!ParseNumber(token.text, false) && IsSkippedDirective(token.text)) {
                CloseGroup();
                SkipLine();
                return;
            }
            const Token next = scanner_.Peek();
            if (next.kind == Tok::Word && DataWidth(next.text) != 0 &&
                !ParseNumber(token.text, false)) {
                BeginGroup(token.text);  // a label without its colon: "HZ DB 0E0H,..."
                scanner_.Next();
                ValuesToLineEnd(scanner_.Next(), DataWidth(next.text));
                return;
            }
            if (next.kind == Tok::Equals || (next.kind == Tok::Word && IsDefinition(next.text))) {
                CloseGroup();
                SkipLine();
                return;
            }
        }
        ValuesToLineEnd(token, 1);
    }

    // --- C ---

    // What stands before a brace or an "=" at the top level.
    struct Head {
        bool empty = true;
        bool equals = false;
        bool bracket = false;
        bool typeOrBody = false;   // "struct", "union", "enum", or a ")": skip the braces
        bool transparent = false;  // "namespace", extern "C": read the braces' contents
        std::string_view name;
    };

    void ParseC() {
        Head head;
        bool lineStart = true;
        bool valuesGroup = false;   // lines of values outside braces
        bool asmValues = false;     // ... that an assembler data line began
        std::string_view asmLabel;  // "name:" on a line of its own, for the data below it
        bool labelled = false;
        int openScopes = 0;  // namespace and extern "C" braces
        while (!Failed()) {
            const Token token = scanner_.Next();
            if (token.kind == Tok::End) {
                CloseGroup();
                return;
            }
            if (token.kind == Tok::LineEnd) {
                if (token.blank) {
                    group_.Break();
                }
                lineStart = true;
                continue;
            }
            const bool startsLine = lineStart;
            lineStart = false;
            if (head.empty &&
                AssemblerLineInC(token, startsLine, valuesGroup, asmValues, asmLabel, labelled)) {
                continue;
            }
            labelled = false;
            if (startsLine && head.empty && token.kind == Tok::Word && !token.text.empty() &&
                (IsDigit(token.text[0]) || token.text[0] == '$')) {
                if (!valuesGroup) {
                    BeginGroup({});
                    valuesGroup = true;
                }
                ValuesToLineEnd(token, 1, asmValues);
                continue;
            }
            if (valuesGroup) {
                CloseGroup();
                valuesGroup = false;
                asmValues = false;
            }
            switch (token.kind) {
                case Tok::OpenComment:
                    FailAt(token);
                    return;
                case Tok::Word:
                    head.empty = false;
                    if (IsOneOf(token.text, {"struct", "union", "enum"})) {
                        head.typeOrBody = true;
                    } else if (token.text == "namespace" || token.text.starts_with('"')) {
                        head.transparent = true;
                    } else if (!head.bracket && !head.equals && IsIdentifier(token.text)) {
                        head.name = token.text;
                    }
                    break;
                case Tok::LBracket:
                    head.empty = false;
                    head.bracket = true;
                    break;
                case Tok::RParen:
                    head.empty = false;
                    head.typeOrBody = true;
                    break;
                case Tok::Equals: {
                    Token next = scanner_.Next();
                    while (next.kind == Tok::LineEnd) {
                        next = scanner_.Next();
                    }
                    if (next.kind == Tok::LBrace) {
                        Initializer(head.name, next.line);
                    } else {
                        scanner_.Unread(next);
                        SkipStatement();
                    }
                    head = Head{};
                    break;
                }
                case Tok::LBrace:
                    if (head.transparent) {
                        ++openScopes;
                        head = Head{};
                    } else if (head.typeOrBody) {
                        SkipBraces(token.line);
                        head = Head{};  // "} glyph_t;" ends as any statement does
                    } else {
                        Initializer(head.name, token.line);  // "hz[] {" or a bare brace
                        head = Head{};
                    }
                    break;
                case Tok::RBrace:
                    if (openScopes == 0) {
                        FailAt(token);
                        return;
                    }
                    --openScopes;
                    head = Head{};
                    break;
                case Tok::Semicolon:
                    head = Head{};
                    break;
                default:
                    head.empty = false;
                    break;
            }
        }
    }

    // Assembler in a C text, at the start of a statement: a ";" that begins a line is a
    // comment; "name:" labels the data below it; a data directive with a value after it
    // ("DB 0E0H,...", ".db 0xE0,...") gives its values up to the end of the line, where ";"
    // starts a comment, and lines of values below it continue its table; a directive that
    // begins with "." (".area", ".globl", ".module") is skipped with its line. So a table of
    // the window's or of an assembler file pasted beside a C array is read as well. False,
    // leaving the token to C, for anything else.
    bool AssemblerLineInC(const Token& token, bool startsLine, bool& valuesGroup, bool& asmValues,
                          std::string_view& asmLabel, bool& labelled) {
        if (startsLine && token.kind == Tok::Semicolon) {
            SkipLine();
            return true;
        }
        if (token.kind != Tok::Word || !(startsLine || labelled)) {
            return false;
        }
        if (const int width = DataWidth(token.text);
            width != 0 && scanner_.Peek().kind == Tok::Word &&
            ParseNumber(scanner_.Peek().text, cLanguage_)) {
            if (labelled || !valuesGroup) {
                BeginGroup(labelled ? asmLabel : std::string_view{});
            }
            valuesGroup = true;
            asmValues = true;
            labelled = false;
            ValuesToLineEnd(scanner_.Next(), width, true);
            return true;
        }
        if (!startsLine) {
            return false;
        }
        if (token.text.size() > 1 && token.text[0] == '.' && IsSkippedDirective(token.text)) {
            CloseGroup();
            valuesGroup = false;
            asmValues = false;
            SkipLine();
            return true;
        }
        if (IsIdentifier(token.text) && scanner_.Peek().kind == Tok::Colon) {
            while (scanner_.Peek().kind == Tok::Colon) {
                scanner_.Next();
            }
            CloseGroup();
            valuesGroup = false;
            asmValues = false;
            asmLabel = token.text;
            labelled = true;
            return true;
        }
        return false;
    }

    // A key written as one value, first in a record's braces and followed by the braces of
    // its bytes ("{0xB0A1, {" as Kestrova's C writes it): its bytes, high byte first, are
    // added as a run of their own. False, with the word left to be read as a value, otherwise.
    bool TakeCKey(const Token& word) {
        std::uint32_t value = 0;
        const std::size_t size = CKeySize(word.text, value);
        if (size == 0) {
            return false;
        }
        if (const Token next = scanner_.Next(); next.kind != Tok::Comma) {
            scanner_.Unread(next);
            return false;
        }
        if (scanner_.Peek().kind != Tok::LBrace) {
            return false;  // the comma is a separator, as it would have been
        }
        group_.Break();
        if (size == kCodePointKeySize) {
            group_.codePointKeys.push_back(group_.bytes.size());
        }
        for (std::size_t i = size; i-- > 0;) {
            group_.Add(static_cast<std::uint8_t>(value >> (8 * i)), word.line);
        }
        return true;
    }

    // A brace-enclosed initializer after its "{": one group, nested braces as breaks.
    void Initializer(std::string_view name, int openLine) {
        BeginGroup(name);
        int depth = 1;
        bool opened = true;  // nothing but line ends since the last "{"
        while (!Failed()) {
            const Token token = scanner_.Next();
            const bool first = opened;
            opened = token.kind == Tok::LBrace || (first && token.kind == Tok::LineEnd);
            switch (token.kind) {
                case Tok::Word:
                    if (!(first && TakeCKey(token))) {
                        AddValue(token, 1);
                    }
                    break;
                case Tok::Comma:
                    break;
                case Tok::LBrace:
                    group_.Break();
                    ++depth;
                    break;
                case Tok::RBrace:
                    group_.Break();
                    if (--depth == 0) {
                        CloseGroup();
                        return;
                    }
                    break;
                case Tok::LineEnd:
                    if (token.blank) {
                        group_.Break();
                    }
                    break;
                case Tok::End:
                    Fail(TableErrorCode::kBraceNotClosed, openLine);
                    return;
                case Tok::Semicolon:
                    Fail(TableErrorCode::kSemicolonInBraces, token.line);
                    return;
                default:
                    FailAt(token);
                    return;
            }
        }
    }

    // A type or function body after its "{", unread.
    void SkipBraces(int openLine) {
        int depth = 1;
        while (!Failed()) {
            const Token token = scanner_.Next();
            if (token.kind == Tok::End) {
                Fail(TableErrorCode::kBraceNotClosed, openLine);
            } else if (token.kind == Tok::OpenComment) {
                FailAt(token);
            } else if (token.kind == Tok::LBrace) {
                ++depth;
            } else if (token.kind == Tok::RBrace && --depth == 0) {
                return;
            }
        }
    }

    // A scalar initializer ("= 5;"), up to its ";". A brace ends it too, so that a missing
    // ";" does not swallow the next array.
    void SkipStatement() {
        while (true) {
            const Token token = scanner_.Next();
            if (token.kind == Tok::Semicolon) {
                return;
            }
            if (token.kind == Tok::End || token.kind == Tok::OpenComment ||
                token.kind == Tok::LBrace || token.kind == Tok::RBrace) {
                scanner_.Unread(token);
                return;
            }
        }
    }

    struct PendingCount {
        std::uint32_t value = 0;
        int line = 0;
        std::size_t seen = 0;  // keyed records read since
        TableError error;      // what the two values are if they are no count
    };

    void FailPendingCount() {
        const PendingCount count = std::move(*pending_);
        pending_.reset();
        if (count.seen == 0) {
            Fail(count.error);
        } else {
            Fail({TableErrorCode::kCountDisagrees, count.line, 0, {}, count.value, count.seen});
        }
    }

    Scanner scanner_;
    bool cLanguage_;
    Group group_;
    std::vector<ParsedTable> tables_;
    std::optional<PendingCount> pending_;
    TableError error_;
};

}  // namespace

namespace {

std::optional<TableParseResult> RefuseLongText(std::string_view text) {
    if (text.size() <= kTableTextMaxBytes) {
        return std::nullopt;
    }
    TableParseResult result;
    result.failure = {TableErrorCode::kTextTooLarge, 0, 0, {}, text.size(), kTableTextMaxBytes};
    result.error = TableErrorText(result.failure);
    return result;
}

}  // namespace

std::string TableErrorText(const TableError& error) {
    const std::string at = LinePrefix(error.line);
    switch (error.code) {
        case TableErrorCode::kNone:
            return {};
        case TableErrorCode::kValueCount:
        case TableErrorCode::kRecordValueCount: {
            const std::string where =
                error.lastLine == error.line
                    ? "line " + std::to_string(error.line)
                    : "lines " + std::to_string(error.line) + "–" + std::to_string(error.lastLine);
            return where + ": " + std::to_string(error.count) +
                   (error.count == 1 ? " value; " : " values; ") +
                   (error.code == TableErrorCode::kValueCount
                        ? TableHas(error.expected)
                        : RecordHas(error.keySize, error.expected));
        }
        case TableErrorCode::kCountDisagrees:
            return at + "the count is " + std::to_string(error.count) + ", but " +
                   std::to_string(error.expected) +
                   (error.expected == 1 ? " keyed record follows" : " keyed records follow");
        case TableErrorCode::kNoValues:
            return "the text holds no values; " + TableHas(error.expected);
        case TableErrorCode::kCommentNotClosed:
            return at + "'/*' is not closed";
        case TableErrorCode::kBraceWithoutOpen:
            return at + "'}' without '{'";
        case TableErrorCode::kNotANumber:
            return at + "'" + error.word + "' is not a number";
        case TableErrorCode::kBareHex:
            return at + "'" + error.word + "' is not a number (hex is written 0E0H or 0xE0)";
        case TableErrorCode::kMoreThanAByte:
            return at + error.word + " is more than a byte holds";
        case TableErrorCode::kMoreThanAWord:
            return at + error.word + " is more than a word holds";
        case TableErrorCode::kBraceNotClosed:
            return at + "'{' is not closed";
        case TableErrorCode::kSemicolonInBraces:
            return at + "';' inside braces; a '}' is missing";
        case TableErrorCode::kTextTooLarge:
            return "the text is " + std::to_string(error.count) +
                   " bytes; a table text may have at most " + std::to_string(error.expected) +
                   " (8 MiB)";
    }
    return {};
}

TableParseResult ParseTables(std::string_view text, int tableBytes) {
    if (std::optional<TableParseResult> refused = RefuseLongText(text)) {
        return std::move(*refused);
    }
    const auto tableSize = static_cast<std::size_t>(std::max(tableBytes, 1));
    return Parser(text, LooksLikeC(text), tableSize).Parse();
}

TableParseResult ParseTables(std::string_view text, const GlyphGeometry& geometry) {
    const int byRows = TableBytes(geometry, ScanMode::kModeABCD);
    const int byColumns = TableBytes(geometry, ScanMode::kModeColumns);
    TableParseResult rows = ParseTables(text, byRows);
    if (rows.Ok() || byColumns == byRows || text.size() > kTableTextMaxBytes) {
        return rows;
    }
    TableParseResult columns = ParseTables(text, byColumns);
    if (columns.Ok() || columns.failure.line > rows.failure.line) {
        return columns;
    }
    return rows;
}

}  // namespace kestrova
