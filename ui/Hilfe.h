#pragma once

#include <QString>

// The short guide behind "Hilfe → Umbuchar-Hilfe", as rich text: which PayPal report to
// download and how, loading and sending, what the questions before a send mean, and where the
// record of what was handed over lies (`aufzeichnung`, the path of this machine).
QString anleitung(const QString& aufzeichnung);

// The text of "Über Umbuchar".
QString ueberUmbuchar();
