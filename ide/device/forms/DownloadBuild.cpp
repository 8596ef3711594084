// DownloadBuild.cpp - building and measuring a script for a download.
#include "DownloadBuild.h"

#include "Form_Script.h"
#include "Form_VTXMain.h"
#include "LibraryBinding.h"
#include "Registry.h"
#include "Strings.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

// The first script error reported while measuring (the callback runs on the measuring thread).
thread_local int32_t t_errorNumber = 0;

// Only the first error number is kept, and a null record is ignored; being thread_local, it is not
// shared between measurements on different threads.
void measuringError(const CallbackRecord *record) {
    if (record && t_errorNumber == 0)
        t_errorNumber = record->number;
}

// 1 keeps a class of debug statements, 0 drops it: a Release build drops all three.
int32_t keepFlag(bool release, const QString &setting, int disabledValue) {
    // Debug with setting "4" and disabledValue 4 gives 0; setting "1" gives 1; Release always
    // gives 0.
    return release || setting.toInt() == disabledValue ? 0 : 1;
}

} // namespace

QString BuildScriptForDownload(Form_VTXMain *main, Form_Script *script) {
    Strings::Trace(QStringLiteral("CreateBuildScript"));
    const auto build = vtxdevice::Library().DLL_SI_CreateBuildScript;
    // An empty path tells the caller that nothing was built.
    if (!main || !script || !build)
        return {};
    QString a, b, c;
    // The three settings go, in this order, to the keep flags with disabled values 4, 2 and 1
    // below.
    Registry::RegistryOpReleaseSettings(a, b, c, 1);
    const bool release = main->combo(QStringLiteral("cboBuildSettings"))->currentText() == QLatin1String("Release");
    // An untitled script gets no folder, so its built path is just the caption plus "ir"; caption
    // "a.sc" in /work gives "/work/a.scir".
    const QString folder = script->isUntitled() ? QString() : QFileInfo(script->filePath()).absolutePath() + '/';
    const QString built = folder + script->caption() + QStringLiteral("ir");
    // These are recorded before the build runs, so they name the file even when the build fails.
    main->downloadableScriptFile = built;
    script->setTag(built);
    // The size passed on is the number of UTF-8 bytes, not the number of characters.
    const QByteArray text = script->text().toUtf8();
    // A failed build shows when the built file is measured.
    build(text.constData(), static_cast<int32_t>(text.size()), built.toUtf8().constData(), keepFlag(release, a, 4),
          keepFlag(release, b, 2), keepFlag(release, c, 1));
    return built;
}

bool MeasureScriptForDownload(const std::string &file, ScriptParameters &parameters, std::string &error) {
    const vtxdevice::LibraryBinding &library = vtxdevice::Library();
    if (!library.DLL_SI_CreateScript) {
        error = "the library is not loaded";
        return false;
    }
    // Reset for each call, so an error from an earlier measurement on this thread is not reported.
    t_errorNumber = 0;
    int16_t handle = -1;
    if (library.DLL_SI_CreateScript(&handle, measuringError, 100, 1, file.c_str()) != 0) {
        error = "cannot read the script from " + file;
        if (t_errorNumber != 0) {
            const char *meaning = nullptr;
            error += ": error " + std::to_string(t_errorNumber);
            // The meaning is added only when the lookup exists, returns 0 and gives a non-null
            // text.
            if (library.VTX_GetErrorMeaning && library.VTX_GetErrorMeaning(t_errorNumber, &meaning) == 0 && meaning)
                error += std::string(", ") + meaning;
        }
        return false;
    }
    // Measuring into a local means the caller's parameters change only on success.
    ScriptParameters measured{};
    const bool ok = library.DLL_SI_GetScriptParameters(handle, &measured) == 0;
    // The script is destroyed whether or not its parameters could be read.
    library.DLL_SI_DestroyScript(handle);
    if (!ok) {
        error = "cannot measure the script in " + file;
        return false;
    }
    parameters = measured;
    return true;
}
