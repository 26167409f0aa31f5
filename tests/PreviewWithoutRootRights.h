#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

// What the preview tool did when run without the rights of root to read and search every
// file, so that a missing permission takes effect also when the tests run as root: setpriv
// takes those capabilities away from it. `skip` says why that could not be done, if so.
struct PreviewRun
{
    bool normalExit = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
    QString skip;
};

inline PreviewRun runPreviewWithoutRootRights(const QString& previewPath,
                                              const QStringList& arguments)
{
    PreviewRun run;
    QStringList command = QStringList{previewPath} + arguments;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            run.skip =
                QStringLiteral("root reads every file, and setpriv is missing to prevent that");
            return run;
        }
        command.prepend(QStringLiteral("--bounding-set=-dac_override,-dac_read_search"));
        command.prepend(setpriv);
    }
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(30000)) {
        run.err = QStringLiteral("(the preview did not end)");
        return run;
    }
    run.normalExit = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (run.err.startsWith(u"setpriv:"))
        run.skip =
            QStringLiteral("root reads every file, and setpriv may not prevent that here: ") +
            run.err;
    return run;
}
