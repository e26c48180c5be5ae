// Writes the icon's pictures as C++ arrays of pixels, when the program is built:
//
//   kestrova-icon-pixels OUTPUT PICTURE...
//
// Each PICTURE is a PNG file of one size; OUTPUT defines IconPictures() (icon_pictures.h) with
// their pixels in the order given. Exits non-zero, naming the file, when a picture cannot be
// read or the output cannot be written.
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT PICTURE...\n", argv[0]);
        return 2;
    }
    QByteArray source =
        "// Made by kestrova-icon-pixels from the icon's pictures; not to be edited.\n"
        "#include \"icon_pictures.h\"\n\n"
        "namespace kestrova {\n\nnamespace {\n\n";
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            std::fprintf(stderr, "kestrova-icon-pixels: %s: %s\n", argv[i],
                         qPrintable(reader.errorString()));
            return 1;
        }
        const QByteArray name = "kPixels" + QByteArray::number(i - 2);
        source += "const std::uint32_t " + name + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            source += "\n   ";
            for (int x = 0; x < image.width(); ++x) {
                source += " 0x" + QByteArray::number(line[x], 16).rightJustified(8, '0') + "u,";
            }
        }
        source += "\n};\n\n";
        table += "    IconPicture{" + QByteArray::number(image.width()) + ", " +
                 QByteArray::number(image.height()) + ", " + name + "},\n";
    }
    source += "const IconPicture kPictures[] = {\n" + table + "};\n\n}  // namespace\n\n";
    source += "std::span<const IconPicture> IconPictures() {\n    return kPictures;\n}\n\n";
    source += "}  // namespace kestrova\n";

    QSaveFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly) || output.write(source) != source.size() ||
        !output.commit()) {
        std::fprintf(stderr, "kestrova-icon-pixels: %s: %s\n", argv[1],
                     qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
