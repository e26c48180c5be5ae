#include "mixed_text.h"

#include <random>
#include <vector>

#include "platform/code_page.h"
#include "render/candidate_glyphs.h"

namespace kestrova::bench {

QByteArray MixedText(std::size_t bytes) {
    const std::vector<DoubleByte> gb = Gb2312Characters();
    std::vector<QByteArray> chinese;
    for (std::size_t i = 682; i < gb.size(); ++i) {  // past the symbols of zones 1-9
        const char pair[2] = {static_cast<char>(gb[i].lead), static_cast<char>(gb[i].trail)};
        chinese.push_back(platform::FromCp936(QByteArray(pair, 2)).toUtf8());
    }
    const QByteArray latin = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 random(20261222);
    QByteArray text;
    text.reserve(static_cast<qsizetype>(bytes + 64));
    int column = 0;
    while (static_cast<std::size_t>(text.size()) < bytes) {
        const unsigned run = 1 + random() % 8;
        if (random() % 3 == 0) {
            for (unsigned i = 0; i < run; ++i) {
                text += latin[static_cast<qsizetype>(
                    random() % static_cast<unsigned long long>(latin.size()))];
            }
            text += random() % 4 == 0 ? ", " : " ";
        } else {
            for (unsigned i = 0; i < run; ++i) {
                text += chinese[random() % chinese.size()];
            }
            text += random() % 5 == 0 ? "。" : "";
        }
        column += static_cast<int>(run);
        if (column > 60) {
            text += "\n";
            column = 0;
        }
    }
    // No more than `bytes`, so that 64 MiB is within what one run converts: cut after the
    // last whole line.
    if (static_cast<std::size_t>(text.size()) > bytes) {
        text.truncate(text.lastIndexOf('\n', static_cast<qsizetype>(bytes) - 1) + 1);
    }
    return text;
}

}  // namespace kestrova::bench
