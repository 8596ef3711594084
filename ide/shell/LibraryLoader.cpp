// LibraryLoader.cpp - loading libvtx.so by name.
#include "LibraryLoader.h"

#include "Strings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace LibraryLoader {

QStringList DefaultCandidates() {
    const QString app = QCoreApplication::applicationDirPath();
    QStringList candidates{app + QStringLiteral("/libvtx.so"), app + QStringLiteral("/../lib/libvtx.so")};
#ifdef VTX_BUILD_LIBRARY_DIR
    candidates << QStringLiteral(VTX_BUILD_LIBRARY_DIR "/libvtx.so");
#endif
    candidates << QStringLiteral("vtx");   // the system's search path
    return candidates;
}

Result Load(QLibrary &library, const QStringList &candidates) {
    Strings::Trace(QStringLiteral("LoadVtxLibrary"));
    Result result;
    QStringList reasons;
    for (const QString &candidate : candidates) {
        const bool isPath = candidate.contains('/');
        if (isPath && !QFileInfo::exists(candidate))
            continue;
        library.setFileName(candidate);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        result.path = library.fileName();
        vtxdevice::LibraryBinding binding;
        QString missing;
#define VTX_BINDING_RESOLVE(name)                                                                  \
    binding.name = reinterpret_cast<decltype(binding.name)>(library.resolve(#name));              \
    if (!binding.name && missing.isEmpty())                                                        \
        missing = QStringLiteral(#name);
        VTX_LIBRARY_EXPORTS(VTX_BINDING_RESOLVE)
#undef VTX_BINDING_RESOLVE
        if (!missing.isEmpty()) {
            result.message = QStringLiteral("The engine library %1 does not provide the function %2.\n\n"
                                            "Running, building and device commands are disabled; "
                                            "the editor still works.")
                                 .arg(result.path, missing);
            library.unload();
            return result;
        }
        result.ok = true;
        result.binding = binding;
        return result;
    }
    result.message = QStringLiteral("The engine library libvtx.so could not be loaded.\n\nLooked in: %1%2\n\n"
                                    "Running, building and device commands are disabled; "
                                    "the editor still works.")
                         .arg(candidates.join(QStringLiteral(", ")),
                              reasons.isEmpty() ? QString() : QStringLiteral("\n") + reasons.join('\n'));
    return result;
}

} // namespace LibraryLoader
