/*
 * Decides for each character whether its glyph is read from a library file or drawn on the canvas,
 * and collects the glyphs for a table. The request's entries are sorted into opened files and
 * folders, FindRunLibraries picks the usable libraries from them, and LoadGlyphs runs that search
 * itself before it takes the characters one by one. LibraryToRead and LibrariesToRead repeat the
 * search without loading a glyph, so a caller can compare the paths with its outputs first.
 * NeedsCanvas has to be asked before LoadGlyphs, because it tells which Qt application must exist
 * by then. The first problem met ends the work and comes back as a Failure.
 */
#include "firmware/glyph_set.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "firmware/library_read_once.h"
#include "firmware/text_input.h"
#include "glyph/char_code.h"
#include "glyph/character_rules.h"
#include "glyph/glyph_library.h"
#include "glyph/hex_text.h"
#include "platform/library_folders.h"
#include "render/glyph_renderer.h"

namespace kestrova {
namespace {

// The window's folders are a fallback, not an addition: a request that names even one library file
// or folder is searched in its own entries alone.
std::vector<std::string> Folders(const GlyphRequest& options) {
    std::vector<std::string> folders = options.libraryFolders;
    if (folders.empty()) {
        for (const QString& folder : platform::LibraryFolders()) {
            folders.push_back(folder.toStdString());
        }
    }
    return folders;
}

// The code point is taken from the UCS-4 form, so a character stored as a surrogate pair is shown
// with its one code; an empty string would give code 0.
std::string Describe(const GlyphEntry& entry) {
    const std::string code = CodePointNotation(entry.character.toUcs4().value(0));
    return entry.character.toStdString() + " (" + code + ", " + CodeNote(entry) + ")";
}

// The style the window's input box would give the character, with the options on top.
RenderStyle StyleFor(const GlyphRequest& options, const InputStyle& inputStyle) {
    // An unset option keeps what the input box gives, while one set to false switches the style
    // off, which is why the options are optional rather than plain flags.
    RenderStyle style = RenderStyleFor(inputStyle);
    style.wide = options.wide.value_or(style.wide);
    style.bold = options.bold.value_or(style.bold);
    style.italic = options.italic.value_or(style.italic);
    style.underline = options.underline.value_or(style.underline);
    style.strikeOut = options.strikeOut.value_or(style.strikeOut);
    return style;
}

// An entry of the request: a library file, opened, or a folder.
struct LibraryEntry {
    std::string path;
    // Empty for an entry that is not a regular file, which is then treated as a folder, even when
    // nothing exists at the path.
    std::optional<LibraryFile> file;
};

// The option that reads a library file of a form: "give --size 24", "give --half-width".
std::string OptionsFor(const LibraryForm& form, const GlyphRequest& options) {
    // The height stands for the size in both kinds of library, since a half-width glyph is only
    // narrower: one of 12 x 24 dots belongs to size 24.
    const int size = form.geometry.height;
    if (form.codes == LibraryCodes::kAscii) {
        return size == options.size ? "give --half-width"
                                    : "give --size " + std::to_string(size) + " --half-width";
    }
    return "give --size " + std::to_string(size);
}

// Opens every library file of the request and checks that it holds glyphs of the run.
Failure OpenEntries(const GlyphRequest& options, const LibraryFiles& files,
                    std::vector<LibraryEntry>& entries) {
    // Tells whether some entry was a regular file, for the check after the loop.
    bool named = false;
    for (const std::string& entry : Folders(options)) {
        // No error is raised here for a path that is not a file; if it holds no library, that
        // shows only when the libraries are chosen or a glyph is needed.
        if (!files.RegularFileSize(entry)) {
            entries.push_back({entry, std::nullopt});
            continue;
        }
        named = true;
        LibraryFile file = OpenLibraryFile(entry, files, options.libraryForm);
        if (!file.Opened()) {
            std::string message = LibraryFileMessage(file);
            int exitCode = kExitNoGlyph;
            // When several forms match, the user has to choose, so this is a usage error and the
            // message lists the option names of the matches, joined by "or".
            if (file.status == LibraryFileStatus::kAmbiguous) {
                exitCode = kExitUsage;
                message += "; give --library-format ";
                for (std::size_t i = 0; i < file.matches.size(); ++i) {
                    message += std::string(i == 0 ? "" : " or ") +
                               std::string(file.matches[i]->optionName);
                }
            } else if (file.status == LibraryFileStatus::kProbeFailed) {
                message += "; --library-format reads it as the form it names, untested";
            }
            return {exitCode, message};
        }
        const LibraryForm& form = *file.form;
        // A GB2312 file must have exactly the run's full-width cell. An ASCII file needs the
        // half-width cell and the halfWidth option as well, so at size 16 an 8 x 16 file is
        // refused without that option.
        const bool fits = form.codes == LibraryCodes::kGb2312
                              ? form.geometry == FullWidthGlyph(options.size)
                              : options.halfWidth && form.geometry == HalfWidthGlyph(options.size);
        if (!fits) {
            return {kExitUsage,
                    entry + " holds " + LibraryFileText(file) + "; " + OptionsFor(form, options)};
        }
        entries.push_back({entry, std::move(file)});
    }
    // A form applies to library files named in the request and not to folders, whose files are
    // read in the form of their name. Without such a file the option would have no effect, so it
    // is reported.
    if (!named && options.libraryForm != nullptr) {
        return {kExitUsage, "--library-format " + std::string(options.libraryForm->optionName) +
                                " names the form of a library file, and no --library names a "
                                "file"};
    }
    return {};
}

// A file that holds every GB2312 character its form can (zones 1 to 87 of the rows forms), or
// any ASCII file.
bool Complete(const LibraryFile& file) {
    // An ASCII file counts as complete at any length because a character beyond its records is
    // simply not found by LibraryHolding and gets drawn instead.
    return file.form->codes == LibraryCodes::kAscii || file.records >= file.form->minRecords;
}

// The libraries of one kind of glyph at a size other than 16: the complete ones among the
// entries in order, each folder's HZK<N>.dat or ASC<N>.dat read in the form its name gives;
// when none is complete, the first one however short; none when there is none.
std::vector<LibraryFile> ChooseLibraries(const std::vector<LibraryEntry>& entries,
                                         LibraryCodes codes, int size, const LibraryFiles& files) {
    const std::string name =
        (codes == LibraryCodes::kAscii ? "ASC" : "HZK") + std::to_string(size) + ".dat";
    // Cutting the four characters of ".dat" leaves the form's name: at size 24, "HZK24.dat" gives
    // "HZK24". A null result means that folders have nothing to offer for this kind and size.
    const LibraryForm* folderForm = LibraryFormNamed(name.substr(0, name.size() - 4));
    std::vector<LibraryFile> complete;
    std::optional<LibraryFile> firstShort;
    for (const LibraryEntry& entry : entries) {
        LibraryFile candidate;
        if (entry.file) {
            // A file of the other kind is passed over here, not refused; FindRunLibraries calls
            // this once for each kind with the same entries.
            if (entry.file->form->codes != codes) {
                continue;
            }
            // Copied, not moved, because the same entries may be searched again for the half-width
            // libraries.
            candidate = *entry.file;
        } else {
            if (folderForm == nullptr) {
                continue;  // no form of that size (ASC14, ASC40): no file of the name is read
            }
            candidate = OpenLibraryFile(LibraryPath(entry.path, name), files, folderForm);
            // A folder only may hold the file, so one that does not open is skipped in silence,
            // whereas a library file named in the request has already stopped the run in
            // OpenEntries.
            if (!candidate.Opened()) {
                continue;
            }
        }
        if (Complete(candidate)) {
            complete.push_back(std::move(candidate));
        } else if (!firstShort) {
            firstShort = std::move(candidate);
        }
    }
    // The result is therefore either complete libraries only or a single short one, never a
    // mixture. LoadGlyphs relies on this when it tests just the first full-width library.
    if (complete.empty() && firstShort) {
        complete.push_back(std::move(*firstShort));
    }
    return complete;
}

}  // namespace

// All entries are opened and checked before anything is chosen, so an unfit file stops the run
// even if another entry would have served. On failure `libraries` is left as it was passed in.
Failure FindRunLibraries(const GlyphRequest& options, const LibraryFiles& files,
                         RunLibraries& libraries) {
    std::vector<LibraryEntry> entries;
    if (const Failure f = OpenEntries(options, files, entries); f.Failed()) {
        return f;
    }
    // Just one of the two full-width members is filled: `location` at 16 dots, `full` at the other
    // sizes. The half-width libraries are chosen in the same way at every size.
    if (options.size == kGlyphHeight) {
        // Each entry's library path: a file's own, a folder's HZK16.dat.
        std::vector<std::string> paths;
        for (const LibraryEntry& entry : entries) {
            if (!entry.file) {
                // ASCII files add no path here, as they cannot supply full-width glyphs; they are
                // still used for `half` below.
                paths.push_back(LibraryPath(entry.path));
            } else if (entry.file->form->codes == LibraryCodes::kGb2312) {
                paths.push_back(entry.path);
            }
        }
        libraries.location = FindLibraryFile(paths, files);
    } else {
        libraries.full = ChooseLibraries(entries, LibraryCodes::kGb2312, options.size, files);
    }
    if (options.halfWidth) {
        libraries.half = ChooseLibraries(entries, LibraryCodes::kAscii, options.size, files);
    }
    return {};
}

Failure FindRunLibrary(const GlyphRequest& options, const LibraryFiles& files,
                       LibraryLocation& location) {
    RunLibraries libraries;
    const Failure f = FindRunLibraries(options, files, libraries);
    // Moved out even on failure, when it is still the default location, so the caller never keeps
    // a stale one.
    location = std::move(libraries.location);
    return f;
}

std::string LibraryToRead(const GlyphRequest& options) {
    LibraryLocation location;
    if (FindRunLibrary(options, RealLibraryFiles(), location).Failed()) {
        for (const std::string& entry : Folders(options)) {
            if (RealLibraryFiles().RegularFileSize(entry)) {
                return entry;
            }
        }
    }
    return location.path;
}

// Gives paths, not the reason for a failed search. ConvertText meets that reason later, when
// LoadGlyphs repeats the search; until then the named files are listed, so that an output cannot
// be mistaken for one of them.
std::vector<std::string> LibrariesToRead(const GlyphRequest& options) {
    std::vector<std::string> paths;
    RunLibraries libraries;
    if (FindRunLibraries(options, RealLibraryFiles(), libraries).Failed()) {
        for (const std::string& entry : Folders(options)) {
            if (RealLibraryFiles().RegularFileSize(entry)) {
                paths.push_back(entry);
            }
        }
        return paths;
    }
    if (libraries.location.Found()) {
        paths.push_back(libraries.location.path);
    }
    for (const std::vector<LibraryFile>* files : {&libraries.full, &libraries.half}) {
        for (const LibraryFile& file : *files) {
            paths.push_back(file.path);
        }
    }
    return paths;
}

// The figure for a complete library is 87 zones of 94 characters at 32 bytes each: 87 x 94 x 32 =
// 261,696.
std::string ShortLibraryText(const std::string& path, std::int64_t size) {
    return path + " holds " + GroupedDigits(size) + (size == 1 ? " byte" : " bytes") +
           ", too few for the " + GroupedDigits(kCompleteLibraryBytes) +
           " of zones 1 to 87 of GB2312";
}

// The size asked for is worked out from the form's minRecords, the same number that Complete
// compares, so the message and the test agree for every form.
std::string ShortLibraryText(const LibraryFile& file) {
    const LibraryForm& form = *file.form;
    return file.path + " holds " + GroupedDigits(file.size) +
           (file.size == 1 ? " byte" : " bytes") + ", too few for the " +
           GroupedDigits(form.minRecords * form.geometry.RecordSize()) + " of zones " +
           std::to_string(form.firstZone) + " to 87 of GB2312";
}

// `code` is meaningful only when a library is returned: after a miss it holds the last attempt,
// and with an empty list it is not touched. The order of the list decides which library wins when
// several hold the character.
const LibraryFile* LibraryHolding(const std::vector<LibraryFile>& libraries,
                                  const std::string& cp936, int& code) {
    for (const LibraryFile& file : libraries) {
        // Reset for each file, since the code depends on the kind of library and one from the file
        // before must not carry over. A single byte tried on a GB2312 library stays at -1 and is
        // skipped.
        code = -1;
        if (file.form->codes == LibraryCodes::kAscii) {
            code = cp936.size() == 1 ? static_cast<unsigned char>(cp936[0]) : -1;
        } else if (cp936.size() == 2) {
            // The lead byte goes in the high half, so B0 A1 becomes 0xB0A1. The casts keep bytes
            // from 0x80 up from turning negative where char is signed.
            code = static_cast<unsigned char>(cp936[0]) << 8 | static_cast<unsigned char>(cp936[1]);
        }
        if (code >= 0 && FormRecordOffset(file, code) >= 0) {
            return &file;
        }
    }
    return nullptr;
}

// Must stay in step with LoadGlyphs: when this is false, each character there has to take the
// library path, because the caller may have started only the core application, under which nothing
// can be drawn.
bool NeedsCanvas(const std::vector<char32_t>& characters, const GlyphRequest& options) {
    if (options.size != kGlyphHeight || options.halfWidth || options.draw != DrawSettings{}) {
        return true;
    }
    return std::any_of(characters.begin(), characters.end(),
                       [](char32_t code) { return !GlyphFromLibrary(CodePointBytes(code)); });
}

namespace {

// A character's glyph source that could not be read: the library's path and what the system
// said of it.
Failure UnreadableLibrary(const GlyphEntry& entry, const std::string& path,
                          const std::string& description, int errorNumber, char32_t code) {
    // The system's words are also kept apart in `system`, without the error number, so that a
    // front end can word the failure itself and still quote them.
    return {kExitNoGlyph,
            Describe(entry) + " has no glyph source: cannot read " + path + ": " + description +
                " (error " + std::to_string(errorNumber) + ")",
            FailureCode::kLibraryUnreadable,
            FailureValues{.name = path, .system = description, .character = code}};
}

// Where a character's glyph comes from.
enum class GlyphSource {
    kWindow,    // 16 x 16 as the window loads it: the library for GB2312, else the canvas
    kFullFile,  // the full-width library of another size
    kHalfFile,  // the half-width library
    kDrawFull,  // drawn N x N
    kDrawHalf,  // drawn N / 2 x N
};

}  // namespace

// Each new character goes through the same steps: choose a source, load or draw the dots, check
// the outcome, then append the entry. Glyphs appended before a failure stay in `glyphs`, so its
// content is of use only on success.
Failure LoadGlyphs(const GlyphRequest& options, const std::vector<char32_t>& characters,
                   GlyphSequence& glyphs, const PositionOf& positionOf) {
    // One object gives file access to both the search and all the glyph loads of the run.
    const LibraryReadOnce library;
    RunLibraries libraries;
    if (const Failure f = FindRunLibraries(options, library, libraries); f.Failed()) {
        return f;
    }
    const DrawSettings& draw = options.draw;
    // An empty family name signals that the face is not to be had, with the reason in `error`. The
    // default face is not looked up, so a run that needs no canvas does not touch the fonts here.
    if (std::string error; !draw.face.IsDefault() && DrawFamily(draw.face, error).isEmpty()) {
        return {draw.face.file.empty() ? kExitUsage : kExitNoGlyph, error};
    }
    // A library that was found needs no list of the paths searched for it, which each
    // glyph's outcome would otherwise copy.
    LibraryLocation location = std::move(libraries.location);
    if (location.Found()) {
        location.searched.clear();
    }
    // Made for the first drawn character and then reused; a run that takes every glyph from
    // libraries never makes one.
    std::optional<GlyphRenderer> renderer;
    // Everything about a character (its code page bytes, style, source and glyph) follows from
    // its code point and the request: each further occurrence is one look-up.
    std::unordered_map<char32_t, std::uint32_t> glyphOf;
    // Only the order starts afresh. Entries already in `distinct` are kept and new indices follow
    // them: with three present, the first new glyph gets index 3.
    glyphs.order.clear();
    glyphs.order.reserve(characters.size());
    glyphs.distinct.reserve(glyphs.distinct.size() + characters.size());
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char32_t code = characters[at];
        // For the characters A, B, A and an empty `distinct` the order becomes 0, 1, 0.
        // ConvertText passes distinct characters only, so there each index equals the character's
        // place in the list.
        if (const auto it = glyphOf.find(code); it != glyphOf.end()) {
            glyphs.order.push_back(it->second);
            continue;
        }
        const QString character = QString::fromUcs4(&code, 1);
        std::string bytes = CodePointBytes(code);
        // With drawAll this is false for every character, which sends full-width ones to the
        // canvas at any size; the half-width branch tests drawAll for itself.
        const bool fromLibrary = GlyphFromLibrary(bytes) && !draw.drawAll;
        const InputStyle inputStyle = CharacterInputStyle(code, bytes);
        const bool half = options.halfWidth && inputStyle.singleByte;
        GlyphSource source = GlyphSource::kWindow;
        const LibraryFile* holder = nullptr;
        int record = -1;
        if (half) {
            // A narrow character outside code page 936 has only the "?" in its place there.
            if (!OutsideCodePage936(bytes, code) && !draw.drawAll) {
                holder = LibraryHolding(libraries.half, bytes, record);
            }
            // No holder means that the character is drawn in the narrow cell, whether because
            // drawAll is set, the character lies outside the code page or the libraries lack it.
            source = holder != nullptr ? GlyphSource::kHalfFile : GlyphSource::kDrawHalf;
        } else if (options.size != kGlyphHeight) {
            // A short library gives no glyphs, as at 16, rather than drawn ones.
            if (fromLibrary && !libraries.full.empty() && !Complete(libraries.full.front())) {
                // The holder is set without a record code. That is sound only because the
                // completeness check below returns before `record`, still -1, would be used.
                holder = &libraries.full.front();
            } else if (fromLibrary) {
                holder = LibraryHolding(libraries.full, bytes, record);
            }
            source = holder != nullptr ? GlyphSource::kFullFile : GlyphSource::kDrawFull;
        }
        // At 16 dots kWindow covers both ways, so there the character itself decides: a GB2312 one
        // is read, another one is drawn.
        const bool drawn = source == GlyphSource::kDrawFull || source == GlyphSource::kDrawHalf ||
                           (source == GlyphSource::kWindow && !fromLibrary);
        // `bytes` is moved from here on; later steps read the code page text from entry.cp936.
        GlyphEntry entry{character, std::move(bytes), DotMatrix()};
        // Filled only on the 16-dot library path. Other glyphs leave it as constructed, so its
        // initial status has to pass the three checks after the drawing.
        LibraryOutcome outcome;
        if (source == GlyphSource::kFullFile || source == GlyphSource::kHalfFile) {
            const LibraryFile& file = *holder;
            // Only a short full-width library can fail here, as ASCII files always count as
            // complete. The run stops rather than mix drawn glyphs with those of the library.
            if (!Complete(file)) {
                return {kExitNoGlyph,
                        Describe(entry) + " has no glyph source: the glyph library " +
                            ShortLibraryText(file),
                        FailureCode::kLibraryShort,
                        FailureValues{.name = file.path, .character = code}};
            }
            const FormGlyph glyph = LoadFormGlyph(file, record, library);
            if (glyph.status == FormGlyphStatus::kReadFailed) {
                return UnreadableLibrary(entry, file.path, glyph.errorDescription,
                                         glyph.errorNumber, code);
            }
            entry.dots = glyph.dots;
        } else if (!drawn) {
            // The window draws such a character too, for the user to see; here no one would.
            outcome = LoadLibraryGlyphAt(entry.cp936, location, entry.dots, library);
        } else {
            if (!renderer) {
                renderer.emplace(options.size);
            }
            RenderStyle style = StyleFor(options, inputStyle);
            // A half-width cell takes the character at its natural width, so the wide style is
            // dropped even when the option asks for it.
            style.wide = style.wide && !half;
            if (source == GlyphSource::kWindow) {
                if (!renderer->SetStyle(style, options.size, draw)) {
                    return {kExitNoGlyph, "cannot make the rendering font for " + Describe(entry),
                            FailureCode::kRenderingFont, FailureValues{.character = code}};
                }
                // The callback stores its outcome outside, so a library read made from within
                // LoadGlyph meets the same checks as a direct one.
                LoadGlyph(
                    renderer->Canvas(), entry.character,
                    [&](const std::string& cp936) {
                        outcome = LoadLibraryGlyphAt(cp936, location, entry.dots, library);
                        return outcome.status;
                    },
                    entry.dots, draw);
            } else {
                // At size 24 this is 12 x 24 for a half-width character and 24 x 24 for a
                // full-width one.
                const GlyphGeometry geometry = source == GlyphSource::kDrawHalf
                                                   ? HalfWidthGlyph(options.size)
                                                   : FullWidthGlyph(options.size);
                std::optional<DotMatrix> dots =
                    renderer->Draw(entry.character, style, geometry, draw);
                if (!dots) {
                    return {kExitNoGlyph, "cannot make the rendering font for " + Describe(entry),
                            FailureCode::kRenderingFont, FailureValues{.character = code}};
                }
                entry.dots = std::move(*dots);
            }
            // The face's missing-glyph box, or Qt's, is no glyph of the character.
            if (renderer->Canvas().DrawsMissingGlyph(entry.character)) {
                const std::string family = renderer->Canvas().FontFamily().toStdString();
                const std::string reason =
                    family + " and the faces that stand in for it have no glyph for it";
                // `at` indexes `characters`, which may be a list of distinct ones, so positionOf
                // turns it into a place in the text. Without it the position is 0, not known, and
                // the message is replaced by one that describes the character.
                Failure f = NoGlyphFailure(positionOf ? positionOf(at) : 0, code, reason,
                                           FailureCode::kNoFontGlyph, family);
                if (!positionOf) {
                    f.message = Describe(entry) + " has no glyph source: " + reason;
                }
                return f;
            }
            // A face of the user's own may leave a character to a bitmap face that has no
            // outline to draw it large.
            if (const QString bitmapFace =
                    draw.face.IsDefault() ? QString()
                                          : renderer->Canvas().FaceWithoutOutline(entry.character);
                !bitmapFace.isEmpty()) {
                const std::string family = renderer->Canvas().FontFamily().toStdString();
                const std::string reason = family + " has no glyph for it, and " +
                                           bitmapFace.toStdString() +
                                           ", which stands in for it, has no outline to draw";
                // The face asked for goes into `name` and the one standing in for it into `other`,
                // as kNoOutline expects.
                Failure f =
                    NoGlyphFailure(positionOf ? positionOf(at) : 0, code, reason,
                                   FailureCode::kNoOutline, family, bitmapFace.toStdString());
                if (!positionOf) {
                    f.message = Describe(entry) + " has no glyph source: " + reason;
                }
                return f;
            }
        }
        if (outcome.status == LibraryStatus::NotFound) {
            std::string paths;
            // The list of searched paths is still there in this case, since it was cleared only
            // for a library that was found.
            for (const std::string& path : outcome.searched) {
                paths += (paths.empty() ? "" : ", ") + path;
            }
            return {kExitNoGlyph,
                    Describe(entry) + " has no glyph source: the glyph library was not found at " +
                        paths,
                    FailureCode::kLibraryNotFound, FailureValues{.name = paths, .character = code}};
        }
        if (outcome.status == LibraryStatus::ReadFailed) {
            return UnreadableLibrary(entry, outcome.path, outcome.errorDescription,
                                     outcome.errorNumber, code);
        }
        // A short library is refused even when this character's record was read. The test is
        // strict, so a file of exactly 261,696 bytes passes.
        if (outcome.status == LibraryStatus::Loaded && outcome.size < kCompleteLibraryBytes) {
            return {kExitNoGlyph,
                    Describe(entry) + " has no glyph source: the glyph library " +
                        ShortLibraryText(outcome.path, outcome.size),
                    FailureCode::kLibraryShort,
                    FailureValues{.name = outcome.path, .character = code}};
        }
        // The index is taken before the entry is appended, and only after every check has passed,
        // so neither the map nor the order can point to a glyph that failed.
        const auto index = static_cast<std::uint32_t>(glyphs.distinct.size());
        glyphs.distinct.push_back(std::move(entry));
        glyphOf.emplace(code, index);
        glyphs.order.push_back(index);
    }
    return {};
}

}  // namespace kestrova
