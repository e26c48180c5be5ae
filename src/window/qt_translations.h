#pragma once

class QTranslator;

namespace kestrova {

// Puts Qt's own texts into the window's language: the standard buttons ("确定") and the message
// box's details button in Simplified Chinese, from the translations of Qt's base module that
// are installed with Qt. Returns the translator, owned by the application, or nullptr when the
// translations are not installed (Qt's texts then stay in English).
QTranslator* InstallQtTranslations();

}  // namespace kestrova
