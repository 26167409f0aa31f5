// Umbuchar: books a PayPal export into an account of Saldora through the booking script.

#include "App.h"
#include "FileTypes.h"
#include "Startup.h"

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    starte(app);
    return app.exec();
}
