#pragma once

#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QString>

namespace kestrova::test {

// One keystroke that delivers `text` into a line edit with its content selected, as a person
// types over the selected character.
void TypeOver(QLineEdit* box, const QString& text);

// Whether some installed face has a glyph for a code point. A test that needs a character no
// face has, or one that only a fallback face has, says so first with this.
bool AnyInstalledFaceHas(char32_t codePoint);

// Gives the application another palette for the life of the guard and puts the old one back
// when it goes, also when an assertion ends the test early.
class ApplicationPalette {
  public:
    explicit ApplicationPalette(const QPalette& palette) : saved_(QGuiApplication::palette()) {
        QGuiApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QGuiApplication::setPalette(saved_); }
    ApplicationPalette(const ApplicationPalette&) = delete;
    ApplicationPalette& operator=(const ApplicationPalette&) = delete;

  private:
    QPalette saved_;
};

}  // namespace kestrova::test
