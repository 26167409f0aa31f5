#pragma once

class QCoreApplication;

// Makes Qt's own texts German (the buttons of message boxes, the file dialog) and German the
// default locale. Qt's translations come with Qt; without them the texts stay English.
void loadGermanTranslations(QCoreApplication& app);
