#include "platform/gdi.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/code_page.h"
#include "platform/fonts.h"

namespace kestrova::platform {

namespace {

struct FontEntry {
    FontDescription description;
    bool stock = false;
    // The width asked of CreateFontA; the stretch and the emboldening are worked out from the
    // font's glyphs when the font is first described, not when it is created: a window that
    // creates its rendering font at start-up may not draw with it for a long time.
    int requestedWidth = 0;
    bool measured = true;
};

struct ContextEntry {
    HWND window = 0;
    HGDIOBJ selected = 0;
};

struct WindowEntry {
    HGDIOBJ stockFont = 0;
    HDC context = 0;
};

// Every live object by handle. Handles come from one counter and are never reused within a
// run, so a stale handle never names a newer object of another kind.
struct Registry {
    Handle nextHandle = 0x100;
    std::map<Handle, FontEntry> fonts;
    std::map<Handle, ContextEntry> contexts;
    std::map<Handle, WindowEntry> windows;
    int failingCreations = 0;

    Handle NewHandle() { return nextHandle++; }

    void Clear() {
        fonts.clear();
        contexts.clear();
        windows.clear();
    }
};

// Fonts hold Qt font engines, which must go before the application does; the registry is
// emptied when the application object is destroyed.
void ClearRegistry();

Registry& TheRegistry() {
    static Registry registry;
    static const bool cleanupRegistered = [] {
        qAddPostRoutine(ClearRegistry);
        return true;
    }();
    (void)cleanupRegistered;
    return registry;
}

void ClearRegistry() {
    TheRegistry().Clear();
}

// Every context that has `font` selected takes its window's stock font instead.
void FallBackFrom(Registry& registry, HGDIOBJ font) {
    for (auto& [handle, context] : registry.contexts) {
        if (context.selected != font) {
            continue;
        }
        const auto window = registry.windows.find(context.window);
        context.selected = window != registry.windows.end() ? window->second.stockFont : 0;
    }
}

HGDIOBJ AddStockFont(Registry& registry, const QFont& font) {
    const Handle handle = registry.NewHandle();
    FontEntry entry;
    entry.description.font = font;
    entry.stock = true;
    registry.fonts.emplace(handle, entry);
    return handle;
}

// GDI's height: negative for the em height in pixels, positive for the cell height (ascent
// plus descent), 0 for a default size.
int PixelSizeFor(const QFont& face, int height) {
    constexpr int kDefaultPixelSize = 16;
    if (height < 0) {
        return -height;
    }
    if (height == 0) {
        return kDefaultPixelSize;
    }
    constexpr int kProbeSize = 1000;
    QFont probe = face;
    probe.setPixelSize(kProbeSize);
    const QFontMetricsF metrics(probe);
    const double cell = metrics.ascent() + metrics.descent();
    if (cell <= 0) {
        return height;
    }
    return std::max(1, static_cast<int>(std::lround(height * kProbeSize / cell)));
}

// How much a bold font's outlines are widened when its face has no bold style: nothing when
// asking for the weight gives other outlines, else a stroke that grows the strokes by an em
// / 24 at weight 700 (the amount FreeType emboldens by), in proportion above normal weight.
double EmboldenWidthFor(const QFont& font) {
    if (font.weight() <= QFont::Normal) {
        return 0.0;
    }
    QFont normal = font;
    normal.setWeight(QFont::Normal);
    normal.setUnderline(false);
    normal.setStrikeOut(false);
    QFont heavy = normal;
    heavy.setWeight(font.weight());
    // Comparing outlines costs a good part of a keystroke, and every change of " 粗体" or
    // " 加宽" creates the font again: the answer is kept for each font.
    static QHash<QString, bool> sameOutlines;
    const QString key = heavy.key();
    auto known = sameOutlines.constFind(key);
    if (known == sameOutlines.constEnd()) {
        const QString sample = QString::fromUtf8("A永");
        QPainterPath normalOutline;
        QPainterPath heavyOutline;
        normalOutline.addText(0, 0, normal, sample);
        heavyOutline.addText(0, 0, heavy, sample);
        known = sameOutlines.insert(key, normalOutline == heavyOutline);
    }
    if (!*known) {
        return 0.0;
    }
    constexpr double kEmPerWidthAtBold = 24.0;
    const double boldness = (font.weight() - QFont::Normal) / double(QFont::Bold - QFont::Normal);
    return font.pixelSize() / kEmPerWidthAtBold * boldness;
}

// Works out the stretch that gives a font its requested average character width and, for a
// synthetic bold, the emboldening; once per font.
void Measure(FontEntry& entry) {
    if (entry.measured) {
        return;
    }
    entry.measured = true;
    FontDescription& description = entry.description;
    if (entry.requestedWidth != 0) {
        const double natural = QFontMetricsF(description.font).averageCharWidth();
        if (natural > 0) {
            description.horizontalScale = std::abs(entry.requestedWidth) / natural;
        }
    }
    description.emboldenWidth = EmboldenWidthFor(description.font);
}

}  // namespace

namespace {

HFONT CreateFontFor(const QString& faceName, int height, int width, int weight,
                    std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut) {
    Registry& registry = TheRegistry();
    if (registry.failingCreations > 0) {
        --registry.failingCreations;
        return 0;
    }
    if (QGuiApplication::instance() == nullptr) {
        return 0;
    }

    const QString face = ResolveFace(faceName);
    QFont font(face);
    // Aliased glyphs: every ink pixel is the pen colour itself, never a blend.
    font.setStyleStrategy(QFont::NoAntialias);
    // GDI weights run from 1 to 1000 like Qt's; 0 means "don't care", that is normal.
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? kFwNormal : std::min(weight, 1000)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    font.setKerning(false);
    font.setPixelSize(PixelSizeFor(font, height));

    FontEntry entry;
    entry.description.font = font;
    entry.requestedWidth = width;
    entry.measured = false;

    const Handle handle = registry.NewHandle();
    registry.fonts.emplace(handle, entry);
    return handle;
}

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                  std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const char* faceName) {
    const QString face = FromCp936(QByteArray(faceName != nullptr ? faceName : ""));
    return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                       charSet, outPrecision, clipPrecision, quality, pitchAndFamily,
                       reinterpret_cast<const char16_t*>(face.utf16()));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                  std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const char16_t* faceName) {
    // Rotation, character set, precision, quality and pitch are not modelled: text is always
    // drawn upright, aliased, in the resolved face.
    (void)escapement;
    (void)orientation;
    (void)charSet;
    (void)outPrecision;
    (void)clipPrecision;
    (void)quality;
    (void)pitchAndFamily;
    const QString face = faceName != nullptr ? QString::fromUtf16(faceName) : QString();
    return CreateFontFor(face, height, width, weight, italic, underline, strikeOut);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Registry& registry = TheRegistry();
    const auto context = registry.contexts.find(dc);
    if (context == registry.contexts.end() || registry.fonts.count(object) == 0) {
        return 0;
    }
    const HGDIOBJ previous = context->second.selected;
    context->second.selected = object;
    return previous;
}

bool DeleteObject(HGDIOBJ object) {
    Registry& registry = TheRegistry();
    const auto font = registry.fonts.find(object);
    if (font == registry.fonts.end() || font->second.stock) {
        return false;
    }
    registry.fonts.erase(font);
    FallBackFrom(registry, object);
    return true;
}

HDC GetDC(HWND window) {
    Registry& registry = TheRegistry();
    const auto entry = registry.windows.find(window);
    if (entry == registry.windows.end()) {
        return 0;
    }
    if (entry->second.context == 0) {
        const Handle handle = registry.NewHandle();
        registry.contexts.emplace(handle, ContextEntry{window, entry->second.stockFont});
        entry->second.context = handle;
    }
    return entry->second.context;
}

int ReleaseDC(HWND window, HDC dc) {
    Registry& registry = TheRegistry();
    const auto entry = registry.windows.find(window);
    if (dc == 0 || entry == registry.windows.end() || entry->second.context != dc) {
        return 0;
    }
    registry.contexts.erase(dc);
    entry->second.context = 0;
    return 1;
}

int LiveFontCount() {
    const Registry& registry = TheRegistry();
    return static_cast<int>(std::count_if(registry.fonts.begin(), registry.fonts.end(),
                                          [](const auto& font) { return !font.second.stock; }));
}

int LiveDeviceContextCount() {
    return static_cast<int>(TheRegistry().contexts.size());
}

void FailNextFontCreations(int count) {
    TheRegistry().failingCreations = std::max(0, count);
}

bool DescribeFont(HGDIOBJ object, FontDescription& out) {
    Registry& registry = TheRegistry();
    const auto font = registry.fonts.find(object);
    if (font == registry.fonts.end()) {
        return false;
    }
    Measure(font->second);
    out = font->second.description;
    return true;
}

HGDIOBJ SelectedObject(HDC dc) {
    const Registry& registry = TheRegistry();
    const auto context = registry.contexts.find(dc);
    return context != registry.contexts.end() ? context->second.selected : 0;
}

HWND RegisterWindow(const QFont& ownFont) {
    Registry& registry = TheRegistry();
    const HWND window = registry.NewHandle();
    registry.windows.emplace(window, WindowEntry{AddStockFont(registry, ownFont), 0});
    return window;
}

void UnregisterWindow(HWND window) {
    Registry& registry = TheRegistry();
    const auto entry = registry.windows.find(window);
    if (entry == registry.windows.end()) {
        return;
    }
    const WindowEntry gone = entry->second;
    registry.windows.erase(entry);
    registry.contexts.erase(gone.context);
    registry.fonts.erase(gone.stockFont);
    FallBackFrom(registry, gone.stockFont);
}

void SetWindowFont(HWND window, const QFont& ownFont) {
    Registry& registry = TheRegistry();
    const auto entry = registry.windows.find(window);
    if (entry == registry.windows.end()) {
        return;
    }
    const auto font = registry.fonts.find(entry->second.stockFont);
    if (font != registry.fonts.end()) {
        font->second.description.font = ownFont;
    }
}

HGDIOBJ WindowFont(HWND window) {
    const Registry& registry = TheRegistry();
    const auto entry = registry.windows.find(window);
    if (entry == registry.windows.end()) {
        return 0;
    }
    const HGDIOBJ selected = SelectedObject(entry->second.context);
    return selected != 0 ? selected : entry->second.stockFont;
}

}  // namespace kestrova::platform
